import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.khata

// The bottom sheet that adds a credit customer, or edits `customer` when given one. It takes
// the height its fields need, up to nine tenths of the window, and closes itself after a save.
// Its messages go to `messenger`, which it also shows over itself while it is open.
Drawer {
    id: sheet

    property var customer: null
    property SnackBarHost messenger: null
    readonly property AddCustomerModalModel viewModel: AddCustomerModalModel {
        customer: sheet.customer
        messenger: sheet.messenger
    }
    readonly property ShellPalette shades: ShellPalette { dark: sheet.Material.theme === Material.Dark }
    readonly property real pad: ResponsiveHelper.modalPadding(width)
    readonly property real keyboard: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    edge: Qt.BottomEdge
    width: parent ? parent.width : 400
    height: Math.min((parent ? parent.height : 800) * 0.9, body.implicitHeight + 2 * pad + keyboard)
    modal: true
    Overlay.modal: ModalDim { dark: sheet.shades.dark }
    interactive: false
    closePolicy: Popup.CloseOnEscape
    padding: 0
    // Opened over the window, outside the page that sets the app's colours.
    Material.accent: AppColors.primary

    // Rounded at the top only: the lower corners sit below the sheet's edge.
    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + radius
            radius: 20
            color: sheet.shades.card
        }
    }

    Connections {
        target: sheet.viewModel
        function onCloseRequested() { sheet.close() }
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: sheet.keyboard
        contentHeight: body.implicitHeight + 2 * sheet.pad
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            x: sheet.pad
            y: sheet.pad
            width: parent.width - 2 * sheet.pad
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                AppIcon {
                    name: sheet.viewModel.editMode ? "edit" : "person_add"
                    size: 26
                    color: AppColors.primary
                }
                Label {
                    objectName: "addCustomerTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: sheet.viewModel.title
                    font.pixelSize: AppTypography.scaled(20)
                    font.weight: Font.Bold
                }
                ToolButton {
                    objectName: "addCustomerClose"
                    contentItem: AppIcon { name: "close"; size: 22; color: sheet.shades.text }
                    onClicked: sheet.close()
                }
            }

            AppTextField {
                objectName: "customerName"
                Layout.fillWidth: true
                label: "Name *"
                hint: "Customer name"
                prefixIcon: "person"
                text: sheet.viewModel.name
                onTextChanged: sheet.viewModel.name = text
                validator: () => sheet.viewModel.nameError
            }

            PhoneTextField {
                objectName: "customerPhone"
                Layout.fillWidth: true
                text: sheet.viewModel.phone
                onTextChanged: sheet.viewModel.phone = text
            }

            AppTextField {
                objectName: "customerAddress"
                Layout.fillWidth: true
                label: "Address (Optional)"
                hint: "Customer address"
                prefixIcon: "location_on"
                text: sheet.viewModel.address
                onTextChanged: sheet.viewModel.address = text
            }

            CurrencyTextField {
                objectName: "openingBalance"
                Layout.fillWidth: true
                label: "Opening Balance (Optional)"
                readOnly: !sheet.viewModel.hasRight
                text: sheet.viewModel.openingBalance
                onTextChanged: sheet.viewModel.openingBalance = text
            }

            CheckBox {
                objectName: "customerOwes"
                Layout.fillWidth: true
                text: "Customer owes me (Udhar)"
                checked: sheet.viewModel.owes
                onToggled: sheet.viewModel.owes = checked
            }

            AppButton {
                objectName: "saveCustomer"
                Layout.fillWidth: true
                label: sheet.viewModel.saveLabel
                backgroundColor: AppColors.primary
                busy: sheet.viewModel.busy
                enabled: sheet.viewModel.canSave
                tapAction: () => sheet.viewModel.submit()
            }
        }
    }

    SnackBar {
        objectName: "addCustomerSnackBar"
        host: sheet.messenger
        visible: sheet.opened && host !== null && host.showing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
