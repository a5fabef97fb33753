import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.orders
import core.routing

// "/orders/new": the menu on the left (or alone, narrow) and the order being taken on the
// right (or in a sheet, narrow); sending stores the order and prints its kitchen ticket.
Page {
    id: screen

    property string tableId: ""
    property string tableName: ""
    property string orderId: ""
    property string orderNumber: ""
    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property NewOrderScreenModel viewModel: NewOrderScreenModel {
        tableId: screen.tableId
        tableName: screen.tableName
        orderId: screen.orderId
        orderNumber: screen.orderNumber
    }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool wide: width >= 600

    function leave() {
        Navigator.back(OrdersRoutes.orders)
    }

    Connections {
        target: screen.viewModel
        function onPlaced() {
            orderSheet.close()
            screen.leave()
        }
    }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                objectName: "newOrderTitle"
                Layout.fillWidth: true
                text: screen.viewModel.title
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                color: screen.shades.text
            }
            ToolButton {
                objectName: "orderTypeButton"
                visible: screen.viewModel.showsTypeMenu
                contentItem: AppIcon { name: "restaurant_menu"; size: 22; color: screen.shades.text }
                ToolTip.text: "Order Type"
                ToolTip.visible: hovered
                onClicked: typeMenu.open()
                Menu {
                    id: typeMenu
                    Repeater {
                        model: screen.viewModel.typeEntries
                        MenuItem {
                            required property var modelData
                            text: modelData.text
                            onTriggered: screen.viewModel.selectType(modelData.name)
                        }
                    }
                }
            }
        }
    }

    // The search box, the category chips and the menu grid.
    component MenuPane: ColumnLayout {
        spacing: 8
        AppTextField {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 12
            hint: "Search menu..."
            prefixIcon: "search"
            text: screen.viewModel.searchText
            onTextChanged: screen.viewModel.searchText = text
        }
        ListView {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            implicitHeight: 40
            visible: screen.viewModel.categories.length > 0
            orientation: ListView.Horizontal
            spacing: 8
            model: [""].concat(screen.viewModel.categories)
            delegate: Button {
                required property var modelData
                // A button reads "&" as a shortcut mark: "Rice & Biryani" would show "Rice _Biryani".
                text: modelData === "" ? "All" : modelData.replace(/&/g, "&&")
                flat: screen.viewModel.selectedCategory !== modelData
                highlighted: screen.viewModel.selectedCategory === modelData
                onClicked: screen.viewModel.selectCategory(modelData)
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                objectName: "menuNotice"
                anchors.centerIn: parent
                visible: text.length > 0
                text: screen.viewModel.menuNotice
                textFormat: Text.PlainText
                color: screen.shades.secondaryText
            }
            GridView {
                id: menuGrid
                objectName: "menuGrid"
                anchors.fill: parent
                anchors.margins: 12
                anchors.bottomMargin: screen.wide ? 12 : 80
                clip: true
                readonly property real maxTile: screen.wide ? 220 : 200
                readonly property int columns: Math.max(1, Math.ceil(width / maxTile))
                cellWidth: width / columns
                // Tall enough for a two-line name with its price and category under it.
                cellHeight: Math.max(cellWidth / (screen.wide ? 2.2 : 1.6), 104)
                model: screen.viewModel.products
                delegate: Item {
                    id: tile
                    required property var modelData
                    width: menuGrid.cellWidth
                    height: menuGrid.cellHeight
                    ItemDelegate {
                        anchors.fill: parent
                        anchors.margins: 4
                        background: Rectangle { radius: 8; color: screen.shades.card; border.color: screen.shades.divider }
                        onClicked: screen.viewModel.addProduct(tile.modelData.id)
                        contentItem: ColumnLayout {
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: tile.modelData.name
                                textFormat: Text.PlainText
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                font.bold: true
                                color: screen.shades.text
                            }
                            Label { text: "₹" + Math.round(tile.modelData.price); color: AppColors.primary }
                            Label {
                                visible: tile.modelData.category !== null
                                text: visible ? tile.modelData.category : ""
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                color: "#9E9E9E"
                            }
                        }
                    }
                }
            }
        }
    }

    // The order's heading, lines and footer, beside the menu or in the sheet.
    component OrderPane: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.margins: 12
            AppIcon { name: "receipt_long"; size: 20; color: screen.shades.text }
            Label { objectName: "orderHeader"; text: screen.viewModel.headerText; font.bold: true; color: screen.shades.text }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                anchors.centerIn: parent
                visible: screen.viewModel.lineCount === 0
                text: "Tap menu items to add"
                color: "#9E9E9E"
            }
            ListView {
                anchors.fill: parent
                clip: true
                model: screen.viewModel.lines
                delegate: SwipeDelegate {
                    id: lineTile
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    onPressAndHold: notesDialog.openFor(index, modelData)
                    swipe.right: Rectangle {
                        width: parent.width
                        height: parent.height
                        color: "#E53935"
                        AppIcon { anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter; name: "delete"; color: "white" }
                    }
                    swipe.onCompleted: screen.viewModel.removeLine(index)
                    contentItem: RowLayout {
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { Layout.fillWidth: true; text: lineTile.modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; color: screen.shades.text }
                            Label { text: screen.viewModel.lineText(lineTile.modelData); font.pixelSize: 12; color: screen.shades.secondaryText }
                            Label {
                                visible: lineTile.modelData.itemNotes !== null && lineTile.modelData.itemNotes !== undefined
                                text: visible ? lineTile.modelData.itemNotes : ""
                                textFormat: Text.PlainText
                                font.italic: true
                                font.pixelSize: 12
                                color: "#FB8C00"
                            }
                        }
                        ToolButton { text: "−"; onClicked: screen.viewModel.decrementLine(lineTile.index) }
                        Label { text: lineTile.modelData.quantity; color: screen.shades.text }
                        ToolButton { text: "+"; onClicked: screen.viewModel.incrementLine(lineTile.index) }
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            RowLayout {
                Button { text: "🔥 Rush"; checkable: true; checked: screen.viewModel.rush; onToggled: screen.viewModel.rush = checked }
                Button { text: "👑 VIP"; checkable: true; checked: screen.viewModel.vip; onToggled: screen.viewModel.vip = checked }
            }
            AppTextField {
                Layout.fillWidth: true
                hint: "Order notes..."
                text: screen.viewModel.notes
                onTextChanged: screen.viewModel.notes = text
            }
            RowLayout {
                Label { Layout.fillWidth: true; text: "Total"; font.bold: true; color: screen.shades.text }
                Label { objectName: "orderTotal"; text: screen.viewModel.totalText; font.bold: true; color: AppColors.primary }
            }
            AppButton {
                objectName: "sendOrder"
                Layout.fillWidth: true
                label: screen.viewModel.sendLabel
                busy: screen.viewModel.busy
                enabled: screen.viewModel.canSend
                backgroundColor: AppColors.primary
                tapAction: () => screen.viewModel.placeOrder()
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        MenuPane { Layout.fillWidth: true; Layout.fillHeight: true }
        Rectangle {
            visible: screen.wide
            Layout.preferredWidth: 320
            Layout.fillHeight: true
            color: screen.shades.card
            OrderPane { anchors.fill: parent }
        }
    }

    RoundButton {
        objectName: "cartButton"
        visible: !screen.wide && screen.viewModel.lineCount > 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        highlighted: true
        text: "🛒 " + screen.viewModel.lineCount + "  " + screen.viewModel.cartText
        onClicked: orderSheet.open()
    }

    Drawer {
        id: orderSheet
        edge: Qt.BottomEdge
        width: screen.width
        height: screen.height * 0.75
        OrderPane { anchors.fill: parent }
    }

    AppDialog {
        id: notesDialog
        property int line: -1
        function openFor(index, item) {
            line = index
            title = "Notes for " + item.name
            notesField.text = item.itemNotes === null || item.itemNotes === undefined ? "" : item.itemNotes
            open()
            notesField.field.forceActiveFocus()
        }
        anchors.centerIn: parent
        modal: true
        AppTextField { id: notesField; width: 280; hint: "e.g., no onion, extra spicy" }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: "Save"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: screen.viewModel.setLineNotes(line, notesField.text)
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }
}
