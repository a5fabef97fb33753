import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.products

// "/ingredients": the store's ingredients with their stock and price; the add sheet, the stock
// dialog and the delete dialog. Low ones carry " ⚠️ LOW" and a tinted card.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property IngredientsScreenModel viewModel: IngredientsScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView
    property string editing: ""
    property string editingName: ""

    background: Rectangle { color: screen.shades.scaffold }

    header: Label {
        visible: screen.viewModel.resolved
        text: "Ingredients"
        font.pixelSize: 20
        font.bold: true
        padding: 16
        color: screen.shades.text
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.viewModel.status === ScreenModel.Loading)
        running: visible
    }
    PermissionDeniedView {
        objectName: "ingredientsDenied"
        anchors.fill: parent
        visible: screen.viewModel.resolved && (!screen.viewModel.canView || screen.viewModel.deniedByStore)
        message: screen.viewModel.deniedText
    }
    Label {
        objectName: "ingredientsNotice"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: screen.shows && !screen.viewModel.deniedByStore && screen.viewModel.notice.length > 0
        text: screen.viewModel.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: screen.shades.secondaryText
    }

    ListView {
        objectName: "ingredientsList"
        anchors.fill: parent
        anchors.margins: 8
        bottomMargin: 72
        visible: screen.shows && screen.viewModel.status === ScreenModel.Ready
        spacing: 6
        clip: true
        model: screen.viewModel.ingredients
        delegate: ItemDelegate {
            id: card
            required property var record
            width: ListView.view.width
            background: Rectangle {
                radius: 12
                color: screen.shades.card
                border.color: screen.shades.divider
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    visible: card.record.low
                    color: Material.color(Material.Red, Material.Shade100)
                    opacity: 0.3
                }
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: AppColors.primaryBg
                    Label { anchors.centerIn: parent; text: card.record.unitSymbol; font.pixelSize: 13; font.bold: true }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: card.record.name
                        textFormat: Text.PlainText
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.record.stockText
                        textFormat: Text.PlainText
                        color: card.record.low ? "#B91C1C" : screen.shades.secondaryText
                        elide: Text.ElideRight
                    }
                }
                Label { text: card.record.priceText; textFormat: Text.PlainText; font.bold: true }
                ToolButton {
                    objectName: "updateStock_" + card.record.id
                    enabled: screen.viewModel.canUpdate
                    ToolTip.visible: hovered
                    ToolTip.text: "Update Stock"
                    contentItem: AppIcon { name: "edit"; size: 20; color: screen.shades.text; opacity: parent.enabled ? 1 : 0.4 }
                    onClicked: {
                        if (!screen.viewModel.mayUpdateStock())
                            return
                        screen.editing = card.record.id
                        stockInput.text = screen.viewModel.stockInput(card.record.id)
                        stockDialog.open()
                    }
                }
                ToolButton {
                    objectName: "deleteIngredient_" + card.record.id
                    enabled: screen.viewModel.canDelete
                    contentItem: AppIcon { name: "delete"; size: 20; color: "#DC2626"; opacity: parent.enabled ? 1 : 0.4 }
                    onClicked: {
                        if (!screen.viewModel.mayDelete())
                            return
                        screen.editing = card.record.id
                        screen.editingName = card.record.name
                        deleteDialog.open()
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "addIngredientFab"
        visible: screen.shows
        enabled: screen.viewModel.canCreate
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        highlighted: true
        radius: 24
        text: "+  Add Ingredient"
        leftPadding: 20
        rightPadding: 20
        onClicked: {
            if (!screen.viewModel.mayAdd())
                return
            nameInput.text = ""
            stockField.text = "0"
            unitPicker.currentIndex = 0
            priceInput.text = ""
            addSheet.open()
        }
    }

    Drawer {

        Material.accent: AppColors.primary
        id: addSheet
        objectName: "addIngredientSheet"
        edge: Qt.BottomEdge
        parent: Overlay.overlay
        dragMargin: 0
        width: parent ? parent.width : 0
        height: addColumn.implicitHeight + 40
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        background: Rectangle { color: screen.shades.card }

        ColumnLayout {
            id: addColumn
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12
            Label { text: "Add Ingredient"; font.pixelSize: 18; font.bold: true }
            TextField { id: nameInput; objectName: "ingredientName"; Layout.fillWidth: true; placeholderText: "Name" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                TextField {
                    id: stockField
                    objectName: "ingredientStock"
                    Layout.fillWidth: true
                    placeholderText: "Current Stock"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
                ComboBox {
                    id: unitPicker
                    objectName: "ingredientUnit"
                    Layout.fillWidth: true
                    model: screen.viewModel.unitLabels()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label { text: "₹ "; font.pixelSize: 16 }
                TextField {
                    id: priceInput
                    objectName: "ingredientPrice"
                    Layout.fillWidth: true
                    placeholderText: screen.viewModel.priceLabel(unitPicker.currentIndex)
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
            }
            ActionButton {
                objectName: "addIngredientButton"
                Layout.fillWidth: true
                highlighted: true
                text: "Add"
                writer: screen.viewModel
                write: "addIngredient"
                dialog: addSheet
                onClicked: {
                    if (screen.viewModel.addIngredient(nameInput.text, stockField.text, unitPicker.currentIndex,
                                                       priceInput.text))
                        addSheet.close()
                }
            }
        }
    }

    AppDialog {

        Material.accent: AppColors.primary
        id: stockDialog
        objectName: "stockDialog"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: screen.viewModel.stockDialogTitle(screen.editing)
        width: Math.min(screen.width - 32, 400)
        onOpened: stockInput.forceActiveFocus()
        contentItem: ColumnLayout {
            spacing: 8
            Label {
                text: screen.viewModel.currentStockText(screen.editing)
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: screen.shades.secondaryText
            }
            TextField {
                id: stockInput
                objectName: "newStockInput"
                Layout.fillWidth: true
                placeholderText: screen.viewModel.newStockLabel(screen.editing)
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: stockDialog.close() }
            ActionButton {
                objectName: "updateStockButton"
                text: "Update"
                highlighted: true
                writer: screen.viewModel
                write: "updateStock/" + screen.editing
                dialog: stockDialog
                onClicked: {
                    if (screen.viewModel.updateStock(screen.editing, stockInput.text))
                        stockDialog.close()
                }
            }
        }
    }

    AppDialog {

        Material.accent: AppColors.primary
        id: deleteDialog
        objectName: "deleteIngredientDialog"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Delete Ingredient"
        width: Math.min(screen.width - 32, 400)
        contentItem: Label {
            text: screen.viewModel.deleteQuestion(screen.editingName)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: deleteDialog.close() }
            ActionButton {
                text: "Delete"
                highlighted: true
                writer: screen.viewModel
                write: "delete/" + screen.editing
                dialog: deleteDialog
                onClicked: { deleteDialog.close(); screen.viewModel.deleteIngredient(screen.editing) }
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
