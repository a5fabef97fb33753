import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.products
import core.routing

// "/product/:id": one menu item on a page of its own: prices, stock against its threshold,
// margin and barcode, with the stock dialog, the editor and the delete.
Page {
    id: screen

    property string productId: ""
    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property ProductDetailScreenModel viewModel: ProductDetailScreenModel { productId: screen.productId }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool ready: viewModel.status === ScreenModel.Ready
    readonly property bool showsItem: ready && viewModel.resolved && viewModel.canView
    readonly property color green: "#16A34A"
    readonly property color amber: "#F59E0B"
    readonly property color red: "#DC2626"

    function leave() {
        Navigator.back(ProductsRoutes.products)
    }

    background: Rectangle { color: screen.shades.scaffold }

    Connections {
        target: screen.viewModel
        function onDeleted() { screen.leave() }
        function onStockAdjusted() { stockDialog.close() }
    }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            ToolButton {
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                onClicked: screen.leave()
            }
            Label {
                Layout.fillWidth: true
                text: screen.viewModel.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
            ToolButton {
                objectName: "editButton"
                visible: screen.showsItem && screen.viewModel.canUpdate
                contentItem: AppIcon { name: "edit"; size: 22; color: screen.shades.text }
                onClicked: screen.viewModel.editProduct()
            }
            ToolButton {
                objectName: "actionsMenuButton"
                visible: screen.showsItem && (screen.viewModel.canUpdate || screen.viewModel.canDelete)
                contentItem: AppIcon { name: "more_vert"; size: 22; color: screen.shades.text }
                onClicked: actions.open()
                Menu {
                    id: actions
                    MenuItem {
                        text: "Adjust Stock"
                        visible: screen.viewModel.canUpdate
                        height: visible ? implicitHeight : 0
                        onTriggered: stockDialog.start()
                    }
                    MenuItem {
                        text: "Delete"
                        visible: screen.viewModel.canDelete
                        height: visible ? implicitHeight : 0
                        contentItem: Label { text: "Delete"; color: screen.red; leftPadding: 16 }
                        onTriggered: deleteDialog.open()
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading || (screen.ready && !screen.viewModel.resolved)
        running: visible
    }
    ErrorState {
        anchors.fill: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        message: screen.viewModel.errorText
        retry: () => screen.viewModel.retry()
    }
    ColumnLayout {
        objectName: "notFound"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        spacing: 12
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "error_outline"; size: 56; color: screen.shades.secondaryText }
        Label { Layout.alignment: Qt.AlignHCenter; text: "Product not found"; font.pixelSize: 18 }
        Button { Layout.alignment: Qt.AlignHCenter; text: "Back to Products"; onClicked: screen.leave() }
    }
    Label {
        anchors.centerIn: parent
        visible: screen.ready && screen.viewModel.resolved && !screen.viewModel.canView
        text: screen.viewModel.deniedText
        textFormat: Text.PlainText
    }

    // A small label and icon over a large value, all in the tile's colour on its light tint.
    component InfoTile: Rectangle {
        id: tile
        property string icon: ""
        property string label: ""
        property string value: ""
        property color tint: screen.green
        Layout.fillWidth: true
        implicitHeight: tileColumn.implicitHeight + 24
        radius: 10
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.10)
        ColumnLayout {
            id: tileColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6
            RowLayout {
                spacing: 6
                AppIcon { name: tile.icon; size: 18; color: tile.tint }
                Label { text: tile.label; font.pixelSize: 12; color: screen.shades.secondaryText; elide: Text.ElideRight }
            }
            Label {
                Layout.fillWidth: true
                text: tile.value
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.bold: true
                color: tile.tint
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    component Card: Rectangle {
        id: card
        default property alias content: cardColumn.data
        property string heading: ""
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 32
        radius: 12
        color: screen.shades.card
        border.color: screen.shades.divider
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            Label { visible: card.heading.length > 0; text: card.heading; font.bold: true; font.pixelSize: 16 }
        }
    }

    ScrollView {
        anchors.fill: parent
        anchors.bottomMargin: bottomBar.height
        visible: screen.showsItem
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(parent.width, 800)
            x: (parent.width - width) / 2
            spacing: 12

            Item { implicitHeight: 4 }
            Card {
                RowLayout {
                    spacing: 12
                    Rectangle {
                        implicitWidth: 64
                        implicitHeight: 64
                        radius: 12
                        color: AppColors.primaryBg
                        AppIcon { anchors.centerIn: parent; name: "restaurant_menu"; size: 32; color: AppColors.primary }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: screen.viewModel.title
                            textFormat: Text.PlainText
                            font.pixelSize: 20
                            font.bold: true
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Label { text: screen.viewModel.unitLabel; color: screen.shades.secondaryText }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                RowLayout {
                    spacing: 12
                    InfoTile { icon: "sell"; label: "Selling Price"; value: screen.viewModel.sellingPriceText; tint: screen.green }
                    InfoTile {
                        visible: screen.viewModel.hasCost
                        icon: "shopping_cart"
                        label: "Cost Price"
                        value: screen.viewModel.costPriceText
                        tint: screen.amber
                    }
                }
            }
            Card {
                heading: "Stock Information"
                RowLayout {
                    spacing: 12
                    InfoTile {
                        objectName: "currentStockTile"
                        icon: "inventory_2"
                        label: "Current Stock"
                        value: screen.viewModel.stockText
                        tint: screen.viewModel.stockLow ? screen.red : screen.green
                    }
                    InfoTile { icon: "warning"; label: "Low Stock Alert"; value: screen.viewModel.lowStockText; tint: screen.amber }
                }
                RowLayout {
                    visible: screen.viewModel.stockWarning.length > 0
                    AppIcon { name: "warning"; size: 18; color: screen.red }
                    Label { objectName: "stockWarning"; text: screen.viewModel.stockWarning; color: screen.red; font.bold: true }
                }
            }
            Card {
                visible: screen.viewModel.hasCost
                heading: "Profit Analysis"
                RowLayout {
                    spacing: 12
                    InfoTile {
                        icon: "trending_up"
                        label: "Profit per Unit"
                        value: screen.viewModel.profitPerUnitText
                        tint: screen.viewModel.profitPositive ? screen.green : screen.red
                    }
                    InfoTile {
                        icon: "percent"
                        label: "Profit %"
                        value: screen.viewModel.profitPercentText
                        tint: screen.viewModel.profitPercentPositive ? screen.green : screen.red
                    }
                }
            }
            Card {
                visible: screen.viewModel.barcode.length > 0
                heading: "Barcode"
                Label { text: screen.viewModel.barcode; textFormat: Text.PlainText }
            }
            Item { implicitHeight: 8 }
        }
    }

    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: screen.showsItem
        height: visible ? 72 : 0
        color: screen.shades.card
        Button {
            objectName: "adjustStockButton"
            anchors.fill: parent
            anchors.margins: 12
            highlighted: true
            text: "ADJUST STOCK"
            font.capitalization: Font.AllUppercase
            onClicked: stockDialog.start()
        }
    }

    AppDialog {
        id: stockDialog
        objectName: "stockDialog"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Adjust Stock"
        width: Math.min(screen.width - 32, 380)
        property bool adding: true
        function start() {
            adding = true
            quantity.text = ""
            open()
            quantity.forceActiveFocus()
        }
        contentItem: ColumnLayout {
            spacing: 12
            RowLayout {
                spacing: 8
                Button { text: "Add"; checkable: true; checked: stockDialog.adding; onClicked: stockDialog.adding = true }
                Button { text: "Remove"; checkable: true; checked: !stockDialog.adding; onClicked: stockDialog.adding = false }
            }
            TextField {
                id: quantity
                objectName: "quantityField"
                Layout.fillWidth: true
                placeholderText: "Quantity"
                inputMethodHints: Qt.ImhDigitsOnly
                leftPadding: 36
                AppIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: stockDialog.adding ? "add" : "remove"
                    size: 20
                }
            }
            Label { objectName: "currentStockLine"; text: screen.viewModel.currentStockLine; color: screen.shades.secondaryText }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: stockDialog.close() }
            ActionButton {
                objectName: "confirmStockButton"
                text: "Confirm"
                flat: true
                writer: screen.viewModel
                write: "adjustStock"
                dialog: stockDialog
                onClicked: screen.viewModel.adjustStock(stockDialog.adding, quantity.text)
            }
        }
    }

    AppDialog {
        id: deleteDialog
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Delete Menu Item?"
        width: Math.min(screen.width - 32, 440)
        contentItem: Label { objectName: "deleteQuestion"; text: screen.viewModel.deleteQuestion; textFormat: Text.PlainText; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: deleteDialog.close() }
            ActionButton {
                objectName: "confirmDeleteButton"
                text: "Delete"
                flat: true
                Material.foreground: screen.red
                writer: screen.viewModel
                write: "deleteProduct"
                dialog: deleteDialog
                onClicked: { deleteDialog.close(); screen.viewModel.deleteProduct() }
            }
        }
    }

    ProductSheets {
        objectName: "productSheets"
        active: screen.visible
        messenger: screen.viewModel.snackBar
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        anchors.margins: 12
    }
}
