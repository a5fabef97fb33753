import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.support

// A ticket's conversation: date lines, bubbles and notices, and the input row.
Item {
    id: chat

    property string ticketId: ""
    property string role: "store"
    readonly property ChatScreenModel viewModel: ChatScreenModel { ticketId: chat.ticketId; role: chat.role }
    readonly property ShellPalette shades: ShellPalette { dark: chat.Material.theme === Material.Dark }

    function send() {
        const text = input.text
        if (chat.viewModel.send(text))
            input.text = ""
    }

    Connections {
        target: chat.viewModel
        function onTextReturned(text) { input.text = text }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "demoChatNotice"
            Layout.fillWidth: true
            visible: chat.viewModel.demo
            padding: 8
            text: "Demo conversation only. Messages are not sent to support."
            horizontalAlignment: Text.AlignHCenter
            background: Rectangle { color: "#FFF3E0" }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: chat.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                anchors.centerIn: parent
                visible: chat.viewModel.status === ScreenModel.Failed
                text: chat.viewModel.errorText
                textFormat: Text.PlainText
            }
            Label {
                anchors.centerIn: parent
                visible: chat.viewModel.status === ScreenModel.Empty
                text: "No messages yet"
                color: "#9E9E9E"
            }
            ListView {
                id: list
                objectName: "chatMessages"
                anchors.fill: parent
                anchors.margins: 12
                visible: chat.viewModel.status === ScreenModel.Ready
                spacing: 8
                clip: true
                model: chat.viewModel.messages
                onCountChanged: Qt.callLater(list.positionViewAtEnd)
                delegate: Column {
                    id: entry
                    required property var record
                    width: ListView.view.width
                    spacing: 6
                    RowLayout {
                        visible: entry.record.separator.length > 0
                        width: parent.width
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: chat.shades.divider }
                        Label { text: entry.record.separator; font.pixelSize: 12; color: chat.shades.secondaryText }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: chat.shades.divider }
                    }
                    Label {
                        visible: entry.record.system
                        anchors.horizontalCenter: parent.horizontalCenter
                        padding: 8
                        text: entry.record.text
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.italic: true
                        color: "#424242"
                        background: Rectangle { radius: 8; color: "#EEEEEE" }
                    }
                    Rectangle {
                        visible: !entry.record.system
                        x: entry.record.own ? parent.width - width : 0
                        width: Math.min(parent.width * 0.75, bubble.implicitWidth + 24)
                        height: bubble.implicitHeight + 16
                        radius: 16
                        color: entry.record.own ? AppColors.primary : chat.shades.divider
                        ColumnLayout {
                            id: bubble
                            anchors.fill: parent
                            anchors.margins: 8
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 2
                            Label {
                                visible: !entry.record.own
                                text: entry.record.senderName
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                font.bold: true
                                color: AppColors.primary
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.maximumWidth: chat.width * 0.75 - 24
                                text: entry.record.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: entry.record.own ? "white" : chat.shades.text
                            }
                            Label {
                                text: entry.record.time
                                font.pixelSize: 10
                                color: entry.record.own ? "#E0E0E0" : chat.shades.secondaryText
                            }
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 8
            TextArea {
                id: input
                objectName: "chatInput"
                Layout.fillWidth: true
                placeholderText: "Type a message…"
                wrapMode: TextEdit.Wrap
                onTextChanged: if (length > chat.viewModel.messageLimit) remove(chat.viewModel.messageLimit, length)
                Keys.onReturnPressed: (event) => {
                    if (event.modifiers & Qt.ShiftModifier) event.accepted = false
                    else chat.send()
                }
            }
            Label {
                objectName: "chatCounter"
                visible: input.length > 0
                text: input.length + "/" + chat.viewModel.messageLimit
                font.pixelSize: 11
                color: chat.shades.secondaryText
            }
            RoundButton {
                objectName: "chatSend"
                enabled: !chat.viewModel.sending
                onClicked: chat.send()
                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24
                    AppIcon { anchors.centerIn: parent; visible: !chat.viewModel.sending; name: "send"; size: 20 }
                    BusyIndicator { anchors.fill: parent; visible: chat.viewModel.sending; running: visible }
                }
            }
        }
    }

    SnackBar {
        objectName: "chatSnackBar"
        host: chat.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        anchors.bottomMargin: 72
    }
}
