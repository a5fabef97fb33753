import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets

// The feedback QR code guests scan, with its link to copy.
AppDialog {
    id: dialog
    objectName: "feedbackQrDialog"

    property string link: ""
    property string note: ""
    signal copyRequested()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true
    title: "Customer Feedback QR Code"

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Customers can scan this code to share feedback for your restaurant."
        }
        QrCodeItem {
            objectName: "feedbackQrCode"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 240
            implicitHeight: 240
            text: dialog.link
            margin: 10
        }
        TextEdit {
            objectName: "feedbackQrLink"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: TextEdit.WrapAnywhere
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            font.pixelSize: 12
            color: "#475569"
            text: dialog.link
        }
        Label {
            objectName: "feedbackQrNote"
            Layout.fillWidth: true
            visible: dialog.note.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: "#B45309"
            text: dialog.note
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            text: "Close"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "copyFeedbackLink"
            flat: true
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "content_copy"; size: 18; color: "#4F46E5" }
                Label { text: "Copy Link"; color: "#4F46E5"; font.bold: true }
            }
            onClicked: dialog.copyRequested()
        }
    }
}
