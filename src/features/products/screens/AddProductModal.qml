import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.products

// The product editor: a sheet over the page, 85 % of its height, for a new menu item or for
// `product`. Its messages go to `messenger` (the page's), shown over the sheet while it is open.
Drawer {
    id: sheet

    property var product: null
    property SnackBarHost messenger: null
    readonly property AddProductModalModel viewModel: AddProductModalModel {
        product: sheet.product
        pageSnackBar: sheet.messenger
    }
    readonly property ShellPalette shades: ShellPalette { dark: sheet.Material.theme === Material.Dark }
    readonly property real pad: ResponsiveHelper.modalPadding(width)
    readonly property real keyboard: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    readonly property color green: "#16A34A"
    readonly property color amber: "#F59E0B"
    readonly property color red: "#DC2626"

    edge: Qt.BottomEdge
    width: parent ? parent.width : 800
    height: (parent ? parent.height : 800) * 0.85
    modal: true
    Overlay.modal: ModalDim { dark: sheet.shades.dark }
    interactive: false
    closePolicy: Popup.CloseOnEscape
    padding: 0
    Material.accent: AppColors.primary

    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + radius
            radius: 20
            color: sheet.shades.card
        }
    }

    onClosed: sheet.viewModel.close()
    Connections {
        target: sheet.viewModel
        function onClosedChanged() {
            if (sheet.viewModel.closed)
                sheet.close()
        }
    }

    component Choice: ColumnLayout {
        id: choice
        property string label: ""
        property var entries: []
        property string value: ""
        signal chosen(string value)
        spacing: 8
        Label { text: choice.label; font.weight: Font.Medium; opacity: 0.7; textFormat: Text.PlainText }
        ComboBox {
            Layout.fillWidth: true
            model: choice.entries
            textRole: "text"
            valueRole: "value"
            // The first "None" entry stands for no choice.
            currentIndex: Math.max(0, choice.entries.findIndex(e => e.value === choice.value))
            onActivated: index => choice.chosen(choice.entries[index].value)
        }
    }

    ColumnLayout {
        objectName: "editorBody"
        // For tests that walk up from a control: the sheet itself is no item.
        readonly property AddProductModalModel viewModel: sheet.viewModel
        anchors.fill: parent
        anchors.bottomMargin: sheet.keyboard
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: sheet.pad
            spacing: 10
            AppIcon { name: sheet.viewModel.isEditing ? "edit" : "restaurant_menu"; size: 26; color: AppColors.primary }
            Label {
                objectName: "editorTitle"
                Layout.fillWidth: true
                text: sheet.viewModel.title
                textFormat: Text.PlainText
                font.pixelSize: AppTypography.scaled(20)
                font.weight: Font.Bold
            }
            ToolButton {
                objectName: "deleteProduct"
                visible: sheet.viewModel.showDelete
                contentItem: AppIcon { name: "delete"; size: 22; color: sheet.red }
                onClicked: {
                    if (sheet.viewModel.mayDelete())
                        deleteDialog.open()
                }
            }
            ToolButton {
                objectName: "closeEditor"
                contentItem: AppIcon { name: "close"; size: 22; color: sheet.shades.text }
                onClicked: sheet.close()
            }
        }

        Flickable {
            id: form
            objectName: "editorForm"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: fields.height + 2 * sheet.pad
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: fields
                x: sheet.pad
                width: form.width - 2 * sheet.pad
                spacing: 16

                AppTextField {
                    objectName: "itemName"
                    width: parent.width
                    label: "Item Name *"
                    hint: "e.g., Chicken Biryani, Masala Dosa"
                    text: sheet.viewModel.name
                    onTextChanged: sheet.viewModel.name = text
                    validator: () => sheet.viewModel.nameError
                }

                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    Label { text: "Category"; font.weight: Font.Medium; opacity: 0.7 }
                    ComboBox {
                        id: categoryBox
                        objectName: "categoryBox"
                        Layout.fillWidth: true
                        model: sheet.viewModel.categoryEntries
                        displayText: sheet.viewModel.category.length > 0 ? sheet.viewModel.category : "Select category"
                        currentIndex: sheet.viewModel.categoryEntries.indexOf(sheet.viewModel.category)
                        delegate: ItemDelegate {
                            required property string modelData
                            width: categoryBox.width
                            contentItem: RowLayout {
                                spacing: 8
                                AppIcon { name: "add"; size: 18; visible: modelData === "__add_new__"; color: AppColors.primary }
                                Label {
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: modelData === "__add_new__" ? "Add new category" : modelData
                                }
                            }
                        }
                        onActivated: index => {
                            if (sheet.viewModel.chooseCategory(sheet.viewModel.categoryEntries[index]))
                                categoryDialog.open()
                        }
                    }
                }

                AppTextField {
                    width: parent.width
                    label: "Subcategory"
                    hint: "e.g., Starters, Breads, Desserts"
                    text: sheet.viewModel.subCategory
                    onTextChanged: sheet.viewModel.subCategory = text
                }

                RowLayout {
                    width: parent.width
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: "Available"; font.weight: Font.Medium }
                        Label { text: "Show this item on the menu"; opacity: 0.6 }
                    }
                    AppSwitch {
                        objectName: "availableSwitch"
                        checked: sheet.viewModel.available
                        onToggled: sheet.viewModel.available = checked
                    }
                }

                RowLayout {
                    width: parent.width
                    spacing: 12
                    Choice {
                        Layout.fillWidth: true
                        label: "Diet Type"
                        entries: sheet.viewModel.dietChoices
                        value: sheet.viewModel.dietaryTag
                        onChosen: value => sheet.viewModel.dietaryTag = value
                    }
                    Choice {
                        Layout.fillWidth: true
                        label: "Spice Level"
                        entries: sheet.viewModel.spiceChoices
                        value: sheet.viewModel.spiceLevel
                        onChosen: value => sheet.viewModel.spiceLevel = value
                    }
                }

                Label { text: "Allergens"; font.weight: Font.Medium; opacity: 0.7 }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: sheet.viewModel.allergenChoices
                        delegate: Button {
                            required property string modelData
                            text: modelData
                            checkable: true
                            flat: !checked
                            highlighted: checked
                            checked: sheet.viewModel.allergens.indexOf(modelData) >= 0
                            onToggled: sheet.viewModel.setAllergen(modelData, checked)
                        }
                    }
                }

                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    property bool expanded: false
                    id: descriptions
                    ItemDelegate {
                        Layout.fillWidth: true
                        text: (descriptions.expanded ? "▾ " : "▸ ") + "Descriptions (Multi-language)"
                        onClicked: descriptions.expanded = !descriptions.expanded
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        visible: descriptions.expanded
                        label: "Description (English)"
                        maximumLines: 2
                        text: sheet.viewModel.descriptionEn
                        onTextChanged: sheet.viewModel.descriptionEn = text
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        visible: descriptions.expanded
                        label: "Description (Hindi)"
                        maximumLines: 2
                        text: sheet.viewModel.descriptionHi
                        onTextChanged: sheet.viewModel.descriptionHi = text
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        visible: descriptions.expanded
                        label: "Description (Telugu)"
                        maximumLines: 2
                        text: sheet.viewModel.descriptionTe
                        onTextChanged: sheet.viewModel.descriptionTe = text
                    }
                }

                RowLayout {
                    width: parent.width
                    spacing: 12
                    CurrencyTextField {
                        objectName: "sellingPrice"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Selling Price *"
                        text: sheet.viewModel.price
                        onTextChanged: sheet.viewModel.price = text
                    }
                    CurrencyTextField {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Cost Price"
                        text: sheet.viewModel.purchasePrice
                        onTextChanged: sheet.viewModel.purchasePrice = text
                    }
                }

                RowLayout {
                    width: parent.width
                    spacing: 12
                    AppTextField {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "GST (%)"
                        hint: "5"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: sheet.viewModel.gstRate
                        onTextChanged: sheet.viewModel.gstRate = text
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Discount (%)"
                        hint: "0"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: sheet.viewModel.discount
                        onTextChanged: sheet.viewModel.discount = text
                    }
                }

                Label { text: "Product Image"; font.weight: Font.Medium; opacity: 0.7 }
                Rectangle {
                    objectName: "imageBox"
                    width: parent.width
                    height: 120
                    radius: 12
                    color: "transparent"
                    border.color: sheet.shades.divider
                    clip: true
                    readonly property int state_: sheet.viewModel.imageState

                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: parent.state_ === AddProductModalModel.Uploading
                        running: visible
                    }

                    Item {
                        anchors.fill: parent
                        visible: parent.state_ === AddProductModalModel.Picture
                        WebSafeImage {
                            id: shownImage
                            anchors.fill: parent
                            anchors.margins: 4
                            fillMode: Image.PreserveAspectFit
                            source: visible ? sheet.viewModel.imageReference : ""
                            errorReplacement: Component {
                                ColumnLayout {
                                    spacing: 4
                                    Item { Layout.fillHeight: true }
                                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "broken_image"; size: 32; color: sheet.shades.secondaryText }
                                    Label { Layout.alignment: Qt.AlignHCenter; text: "Image unavailable" }
                                    Button {
                                        objectName: "reuploadImage"
                                        Layout.alignment: Qt.AlignHCenter
                                        text: "Re-upload"
                                        flat: true
                                        onClicked: sheet.viewModel.reuploadImage()
                                    }
                                    Item { Layout.fillHeight: true }
                                }
                            }
                        }
                        RoundButton {
                            anchors.top: parent.top
                            anchors.right: parent.right
                            width: 32
                            height: 32
                            contentItem: AppIcon { name: "close"; size: 16; color: sheet.shades.text }
                            onClicked: sheet.viewModel.clearImage()
                        }
                    }

                    Item {
                        anchors.fill: parent
                        visible: parent.state_ === AddProductModalModel.Draft
                        Image {
                            anchors.fill: parent
                            anchors.margins: 4
                            fillMode: Image.PreserveAspectFit
                            source: parent.visible ? sheet.viewModel.draftImage : ""
                        }
                        Rectangle {
                            objectName: "pendingSyncBadge"
                            x: 8
                            y: 8
                            radius: 6
                            color: sheet.amber
                            width: badgeText.implicitWidth + 12
                            height: badgeText.implicitHeight + 6
                            Label { id: badgeText; anchors.centerIn: parent; text: "Pending sync"; color: "white"; font.pixelSize: AppTypography.scaled(12) }
                        }
                        RoundButton {
                            anchors.top: parent.top
                            anchors.right: parent.right
                            width: 32
                            height: 32
                            contentItem: AppIcon { name: "close"; size: 16; color: sheet.shades.text }
                            onClicked: sheet.viewModel.clearImage()
                        }
                    }

                    MouseArea {
                        objectName: "uploadImage"
                        anchors.fill: parent
                        visible: parent.state_ === AddProductModalModel.Empty
                        onClicked: sheet.viewModel.uploadImage()
                        ColumnLayout {
                            anchors.centerIn: parent
                            spacing: 6
                            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "add_photo_alternate"; size: 36; color: AppColors.primary }
                            Label { Layout.alignment: Qt.AlignHCenter; text: "Tap to upload image"; opacity: 0.7 }
                        }
                    }
                }

                Button {
                    objectName: "chooseFromLibrary"
                    width: parent.width
                    text: "Choose from Library"
                    flat: true
                    enabled: !sheet.viewModel.uploading
                    onClicked: sheet.viewModel.chooseFromLibrary()
                }
            }
        }

        AppButton {
            objectName: "submitProduct"
            Layout.fillWidth: true
            Layout.margins: sheet.pad
            Layout.preferredHeight: 56
            label: sheet.viewModel.submitText
            backgroundColor: AppColors.primary
            busy: sheet.viewModel.saving
            enabled: sheet.viewModel.submitEnabled && !sheet.viewModel.saving
            tapAction: () => sheet.viewModel.submit()
        }
    }

    AppDialog {
        id: categoryDialog
        objectName: "addCategoryDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 360
        modal: true
        title: "Add Category"
        onOpened: { categoryField.text = ""; categoryField.forceActiveFocus() }
        contentItem: TextField {
            id: categoryField
            placeholderText: "e.g., Main Course"
            inputMethodHints: Qt.ImhNone
            onAccepted: categoryDialog.accept()
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: "Add"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: sheet.viewModel.addCategory(categoryField.text)
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteProductDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        modal: true
        title: "Delete Menu Item?"
        contentItem: Label {
            wrapMode: Text.WordWrap
            text: "This menu item may appear in existing bills. Deleting it won't remove it from past bills, but it will no longer be available for new orders.\n\nThis action cannot be undone."
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                text: "Delete"
                flat: true
                Material.foreground: sheet.red
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: sheet.viewModel.deleteProduct()
    }

    SnackBar {
        host: sheet.messenger
        visible: sheet.opened && host !== null && host.showing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
