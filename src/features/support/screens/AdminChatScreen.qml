import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import core.routing
import features.support

// "/super-admin/support/:id": one ticket's conversation as an operator answers it, beside the
// ticket's details (in a sheet below 800 px).
Page {
    id: screen

    property string ticketId: ""
    readonly property AdminChatScreenModel viewModel: AdminChatScreenModel { ticketId: screen.ticketId }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool wide: width >= 800

    font.family: AppTypography.family
    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: AppColors.primary
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                contentItem: AppIcon { name: "arrow_back"; color: "white" }
                onClicked: Navigator.back("/super-admin/support")
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "adminTicketTitle"
                    Layout.fillWidth: true
                    text: screen.viewModel.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    color: "white"
                }
                Label {
                    objectName: "adminTicketSubtitle"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: screen.viewModel.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: "#DDFFFFFF"
                }
            }
        }
    }

    component InfoRow: RowLayout {
        property string label: ""
        property string value: ""
        spacing: 8
        Label { Layout.preferredWidth: 60; text: parent.label; color: "#757575"; font.pixelSize: 12 }
        Label {
            Layout.fillWidth: true
            text: parent.value
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.pixelSize: 12
        }
    }

    component TicketSidebar: Flickable {
        contentHeight: details.implicitHeight + 32
        clip: true
        BusyIndicator {
            anchors.centerIn: parent
            visible: !screen.viewModel.loaded
            running: visible
        }
        ColumnLayout {
            id: details
            objectName: "ticketSidebar"
            visible: screen.viewModel.loaded
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Label { text: "Ticket Details"; font.bold: true; color: AppColors.primary }
            InfoRow { Layout.fillWidth: true; label: "Store"; value: screen.viewModel.storeName }
            InfoRow { Layout.fillWidth: true; label: "Email"; value: screen.viewModel.storeEmail }
            InfoRow { Layout.fillWidth: true; label: "ID"; value: screen.viewModel.storeId }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.preferredWidth: 60; text: "Status"; font.pixelSize: 12 }
                ComboBox {
                    objectName: "statusChoice"
                    Layout.fillWidth: true
                    model: screen.viewModel.statusLabels
                    currentIndex: screen.viewModel.statusIndex
                    onActivated: (index) => screen.viewModel.chooseStatus(index)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.preferredWidth: 60; text: "Priority"; font.pixelSize: 12 }
                ComboBox {
                    objectName: "priorityChoice"
                    Layout.fillWidth: true
                    model: screen.viewModel.priorityLabels
                    currentIndex: screen.viewModel.priorityIndex
                    onActivated: (index) => screen.viewModel.choosePriority(index)
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
            Label { text: "Tags"; font.bold: true }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: screen.viewModel.categories
                    delegate: Button {
                        required property string modelData
                        objectName: "tag_" + modelData
                        checkable: true
                        checked: screen.viewModel.tags.indexOf(modelData) >= 0
                        flat: !checked
                        text: modelData
                        font.pixelSize: 11
                        onClicked: screen.viewModel.toggleTag(modelData)
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
            InfoRow { Layout.fillWidth: true; label: "Created"; value: screen.viewModel.createdText }
            InfoRow { Layout.fillWidth: true; label: "Updated"; value: screen.viewModel.updatedText }
            InfoRow {
                Layout.fillWidth: true
                visible: screen.viewModel.closedText.length > 0
                label: "Closed"
                value: screen.viewModel.closedText
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
            Label { text: "Contact Store"; font.bold: true }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "emailStore"
                    Layout.fillWidth: true
                    onClicked: screen.viewModel.emailStore()
                    contentItem: RowLayout {
                        spacing: 4
                        AppIcon { name: "email"; size: 18; color: AppColors.primary }
                        Label { text: "Email"; color: AppColors.primary }
                    }
                }
                Button {
                    objectName: "whatsAppStore"
                    Layout.fillWidth: true
                    onClicked: screen.viewModel.whatsAppStore()
                    contentItem: RowLayout {
                        spacing: 4
                        AppIcon { name: "chat"; size: 18; color: "#25D366" }
                        Label { text: "WhatsApp"; color: "#25D366" }
                    }
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        ChatScreen {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ticketId: screen.ticketId
            role: "admin"
        }
        Rectangle {
            visible: screen.wide
            Layout.fillHeight: true
            implicitWidth: 1
            color: screen.shades.divider
        }
        Loader {
            active: screen.wide
            visible: screen.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 280
            sourceComponent: TicketSidebar {}
        }
    }

    RoundButton {
        objectName: "ticketInfoButton"
        visible: !screen.wide
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        onClicked: sheet.open()
        contentItem: AppIcon { name: "info"; size: 20 }
    }
    Drawer {
        id: sheet
        objectName: "ticketSheet"
        edge: Qt.BottomEdge
        width: screen.width
        height: screen.height * 0.6
        Loader {
            anchors.fill: parent
            active: sheet.visible
            sourceComponent: TicketSidebar {}
        }
    }
}
