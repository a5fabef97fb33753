import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import features.auth

// Under "We sent…" and "We'll text…": with no mail server set, the message is in this
// machine's Outbox, not on its way to anyone; the link opens that page.
ColumnLayout {
    id: notice
    objectName: "outboxNotice"

    readonly property OutboxNoticeModel viewModel: OutboxNoticeModel {}

    visible: viewModel.address.length > 0
    spacing: 4

    Label {
        objectName: "outboxNoticeText"
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        color: "#92400E"
        text: "No mail server is set, so nothing leaves this machine: the message waits in its Outbox."
    }
    Label {
        objectName: "outboxHintText"
        visible: notice.viewModel.hint.length > 0
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: "#475569"
        text: notice.viewModel.hint
    }
    Button {
        objectName: "openOutboxButton"
        Layout.fillWidth: true
        flat: true
        text: "Open the Outbox"
        onClicked: notice.viewModel.open()
    }
}
