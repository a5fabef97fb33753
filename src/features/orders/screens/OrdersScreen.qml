import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.orders
import core.routing

// "/orders": the open orders, newest first, with the type filter and the new order button.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property OrdersScreenModel viewModel: OrdersScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        visible: screen.viewModel.resolved
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                Layout.fillWidth: true
                text: "Active Orders"
                font.pixelSize: 20
                font.bold: true
                color: screen.shades.text
            }
            ToolButton {
                objectName: "filterButton"
                visible: screen.shows
                contentItem: AppIcon { name: "filter_list"; size: 22; color: screen.shades.text }
                ToolTip.text: "Filter by type"
                ToolTip.visible: hovered
                onClicked: filterMenu.open()
                Menu {
                    id: filterMenu
                    Repeater {
                        model: screen.viewModel.filterEntries
                        MenuItem {
                            required property var modelData
                            text: modelData.text
                            checkable: true
                            checked: screen.viewModel.filter === modelData.name
                            onTriggered: screen.viewModel.setFilter(modelData.name)
                        }
                    }
                }
            }
            ToolButton {
                objectName: "newOrderButton"
                visible: screen.shows
                enabled: screen.viewModel.canCreate
                contentItem: AppIcon { name: "add"; size: 22; color: screen.shades.text; opacity: parent.enabled ? 1 : 0.4 }
                ToolTip.text: "New Order"
                ToolTip.visible: hovered
                onClicked: Navigator.push(OrdersRoutes.newOrder)
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.viewModel.status === ScreenModel.Loading)
        running: visible
    }
    Label {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 460)
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "You have no permission\n" + screen.viewModel.deniedText
        textFormat: Text.PlainText
        color: screen.shades.text
    }
    Label {
        objectName: "ordersError"
        anchors.centerIn: parent
        visible: screen.shows && screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: Material.color(Material.Red)
    }
    Column {
        objectName: "ordersEmpty"
        anchors.centerIn: parent
        spacing: 8
        visible: screen.shows && screen.viewModel.status === ScreenModel.Empty
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "receipt_long"; size: 80; color: "#BDBDBD" }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "No active orders"; font.pixelSize: 18; color: "#9E9E9E" }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "Orders will appear here when placed"; color: "#BDBDBD" }
    }

    ListView {
        objectName: "ordersList"
        anchors.fill: parent
        anchors.margins: 12
        visible: screen.shows && screen.viewModel.status === ScreenModel.Ready
        spacing: 8
        clip: true
        model: screen.viewModel.orders
        delegate: ItemDelegate {
            id: card
            required property var record
            readonly property color statusColor: screen.viewModel.statusColorOf(record)
            width: ListView.view.width
            padding: 12
            onClicked: Navigator.push(screen.viewModel.pathOf(record.id))
            background: Rectangle {
                radius: 10
                color: screen.shades.card
                border.color: Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.3)
            }
            contentItem: ColumnLayout {
                spacing: 6
                RowLayout {
                    spacing: 8
                    Rectangle {
                        radius: 6
                        color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.1)
                        implicitWidth: number.implicitWidth + 12
                        implicitHeight: number.implicitHeight + 6
                        Label { id: number; anchors.centerIn: parent; text: "#" + card.record.orderNumber; font.bold: true; color: AppColors.primary }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: screen.viewModel.placeOf(card.record)
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        color: screen.shades.text
                    }
                    Label { text: screen.viewModel.ageOf(card.record); color: screen.shades.secondaryText; font.pixelSize: 12 }
                    Rectangle {
                        radius: 6
                        color: Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.15)
                        implicitWidth: statusLabel.implicitWidth + 12
                        implicitHeight: statusLabel.implicitHeight + 6
                        Label { id: statusLabel; anchors.centerIn: parent; text: screen.viewModel.statusLabelOf(card.record); color: card.statusColor; font.pixelSize: 12 }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: screen.viewModel.linesOf(card.record)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: screen.shades.secondaryText
                }
                RowLayout {
                    Label { Layout.fillWidth: true; text: screen.viewModel.itemsOf(card.record); color: "#9E9E9E" }
                    Label { text: screen.viewModel.totalOf(card.record); font.bold: true; color: AppColors.primary }
                }
            }
        }
    }
}
