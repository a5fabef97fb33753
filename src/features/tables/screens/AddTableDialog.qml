import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.tables

// The add and edit form of a table; with `table` set it edits that table. Its messages show on
// the page's snack bar, which stays when the form closes.
AppDialog {
    id: dialog

    property var table: undefined
    property SnackBarHost snackBar: null
    property ShellPalette shades: ShellPalette {}
    readonly property AddTableDialogModel viewModel: AddTableDialogModel {
        table: dialog.table
        snackBar: dialog.snackBar
    }

    modal: true
    title: viewModel.title
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    closePolicy: viewModel.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    // Over the window, outside the page: the app's accent is not inherited.
    Material.accent: AppColors.primary

    Connections {
        target: dialog.viewModel
        function onCloseRequested() { dialog.close() }
    }

    // A numeric field under its label (a placeholder would vanish under a value), with its check
    // message below it.
    component FormField: ColumnLayout {
        id: field
        property alias label: caption.text
        property alias text: input.text
        property string error: ""
        property string hint: ""
        property bool numeric: true
        signal edited(string value)
        spacing: 2
        Label {
            id: caption
            textFormat: Text.PlainText
            font.pixelSize: AppTypography.scaled(12)
            color: Material.hintTextColor
        }
        TextField {
            id: input
            Layout.fillWidth: true
            inputMethodHints: field.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
            onTextEdited: field.edited(text)
        }
        Label {
            visible: field.hint !== "" && field.error === "" && input.text === ""
            text: field.hint
            font.pixelSize: AppTypography.scaled(12)
            color: Material.hintTextColor
        }
        Label {
            visible: field.error !== ""
            text: field.error
            font.pixelSize: AppTypography.scaled(12)
            color: Material.color(Material.Red)
        }
    }

    contentItem: Flickable {
        implicitHeight: Math.min(form.implicitHeight, 420)
        contentHeight: form.implicitHeight
        clip: true
        ColumnLayout {
            id: form
            width: parent.width
            spacing: 12
            RowLayout {
                visible: !dialog.viewModel.editing
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { text: "Bulk add"; color: dialog.shades.text }
                    Label { text: "Add multiple tables at once"; font.pixelSize: AppTypography.scaled(12); color: dialog.shades.secondaryText }
                }
                AppSwitch {
                    objectName: "bulkSwitch"
                    checked: dialog.viewModel.bulk
                    onToggled: dialog.viewModel.bulk = checked
                }
            }
            RowLayout {
                visible: dialog.viewModel.bulk
                Layout.fillWidth: true
                spacing: 12
                FormField {
                    objectName: "fromField"
                    Layout.fillWidth: true
                    label: "From #"
                    text: dialog.viewModel.bulkFrom
                    error: dialog.viewModel.bulkFromError
                    onEdited: value => dialog.viewModel.bulkFrom = value
                }
                FormField {
                    objectName: "toField"
                    Layout.fillWidth: true
                    label: "To #"
                    text: dialog.viewModel.bulkTo
                    error: dialog.viewModel.bulkToError
                    onEdited: value => dialog.viewModel.bulkTo = value
                }
            }
            FormField {
                objectName: "numberField"
                visible: !dialog.viewModel.bulk
                Layout.fillWidth: true
                label: "Table Number"
                text: dialog.viewModel.number
                error: dialog.viewModel.numberError
                onEdited: value => dialog.viewModel.number = value
            }
            FormField {
                objectName: "labelField"
                visible: !dialog.viewModel.bulk
                Layout.fillWidth: true
                numeric: false
                label: "Label (optional)"
                text: dialog.viewModel.label
                onEdited: value => dialog.viewModel.label = value
                hint: "e.g., Window Seat, VIP"
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                FormField {
                    objectName: "capacityField"
                    Layout.fillWidth: true
                    label: "Capacity"
                    text: dialog.viewModel.capacity
                    error: dialog.viewModel.capacityError
                    onEdited: value => dialog.viewModel.capacity = value
                }
                FormField {
                    objectName: "floorField"
                    Layout.fillWidth: true
                    label: "Floor"
                    text: dialog.viewModel.floor
                    onEdited: value => dialog.viewModel.floor = value
                }
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        LabelButton {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            enabled: dialog.viewModel.mayCancel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        ActionButton {
            id: saveButton
            objectName: "saveButton"
            text: dialog.viewModel.saveText
            highlighted: true
            writer: dialog.viewModel
            write: "save"
            dialog: dialog
            allowed: dialog.viewModel.maySave
            DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
            onClicked: dialog.viewModel.save()
            contentItem: Item {
                implicitWidth: Math.max(saveLabel.implicitWidth, 16)
                implicitHeight: saveLabel.implicitHeight
                Label {
                    id: saveLabel
                    anchors.centerIn: parent
                    visible: !dialog.viewModel.saving
                    text: saveButton.text
                    font: saveButton.font
                    color: "white"
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: dialog.viewModel.saving
                    running: visible
                    width: 16
                    height: 16
                }
            }
        }
    }
}
