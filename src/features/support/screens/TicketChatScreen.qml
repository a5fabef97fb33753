import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import core.routing
import features.support

// "/support/:id": the ticket's title and status over its conversation, and "Close Ticket".
Page {
    id: screen

    property string ticketId: ""
    readonly property TicketChatScreenModel viewModel: TicketChatScreenModel { ticketId: screen.ticketId }

    font.family: AppTypography.family
    header: ToolBar {
        Material.background: AppColors.primary
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                contentItem: AppIcon { name: "arrow_back"; color: "white" }
                onClicked: Navigator.back("/support")
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "ticketTitle"
                    Layout.fillWidth: true
                    text: screen.viewModel.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    color: "white"
                }
                Label {
                    visible: text.length > 0
                    text: screen.viewModel.statusLabel
                    font.pixelSize: 12
                    color: "#DDFFFFFF"
                }
            }
            ToolButton {
                objectName: "ticketMenu"
                contentItem: AppIcon { name: "more_vert"; color: "white" }
                onClicked: menu.open()
                Menu {
                    id: menu
                    MenuItem { text: "Close Ticket"; onTriggered: confirm.open() }
                }
            }
        }
    }
    AppDialog {
        id: confirm
        objectName: "closeTicketDialog"
        anchors.centerIn: Overlay.overlay
        modal: true
        title: "Close Ticket?"
        Label { text: "This will close the support ticket. You can always create a new one."; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: "Close"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: screen.viewModel.closeTicket()
    }
    ChatScreen {
        anchors.fill: parent
        ticketId: screen.ticketId
        role: "store"
    }
}
