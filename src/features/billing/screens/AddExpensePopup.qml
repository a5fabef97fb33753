import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// "Add Expense": amount, category, description, payment method and day of a shop expense.
// `messenger` is the history's snack-bar host, where the saved expense is announced.
AppDialog {
    id: dialog

    property alias messenger: model.messenger
    readonly property AddExpensePopupModel viewModel: AddExpensePopupModel { id: model }
    readonly property ShellPalette shades: ShellPalette { dark: dialog.Material.theme === Material.Dark }
    readonly property real windowWidth: Window.window ? Window.window.width : 500

    modal: true
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    closePolicy: Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: windowWidth >= 500 ? 450 : windowWidth * 0.9
    padding: 20
    // Over the window, outside the page: the app's accent is not inherited.
    Material.accent: AppColors.primary
    onClosed: model.close()

    Connections {
        target: model
        function onChanged() { if (!model.isOpen && dialog.visible) dialog.close() }
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: "receipt_long"; size: 24; color: "#F97316" }
            Label {
                Layout.fillWidth: true
                text: "Add Expense"
                font.pixelSize: 20
                font.bold: true
                color: dialog.shades.text
            }
            ToolButton {
                objectName: "expenseClose"
                contentItem: AppIcon { name: "close"; size: 20; color: dialog.shades.secondaryText }
                onClicked: dialog.close()
            }
        }

        Label { text: "Amount *"; color: dialog.shades.text }
        TextField {
            objectName: "expenseAmount"
            Layout.fillWidth: true
            leftPadding: 28
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: dialog.viewModel.amountText
            onTextEdited: dialog.viewModel.amountText = text
            Label {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "₹ "
                color: dialog.shades.text
            }
        }
        Label {
            objectName: "expenseAmountError"
            visible: dialog.viewModel.amountError.length > 0
            text: dialog.viewModel.amountError
            color: "#D32F2F"
            font.pixelSize: 12
        }

        Label { text: "Category"; color: dialog.shades.text }
        ComboBox {
            objectName: "expenseCategory"
            Layout.fillWidth: true
            model: dialog.viewModel.categoryChoices
            currentIndex: dialog.viewModel.categoryIndex
            onActivated: index => dialog.viewModel.categoryIndex = index
        }

        Label { text: "Description (optional)"; color: dialog.shades.text }
        TextArea {
            objectName: "expenseDescription"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            wrapMode: TextEdit.Wrap
            text: dialog.viewModel.descriptionText
            onTextChanged: if (text !== dialog.viewModel.descriptionText) dialog.viewModel.descriptionText = text
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                Label { text: "Payment Meth..."; color: dialog.shades.text; elide: Text.ElideRight }
                ComboBox {
                    objectName: "expensePayment"
                    Layout.fillWidth: true
                    model: dialog.viewModel.paymentChoices
                    currentIndex: dialog.viewModel.paymentIndex
                    onActivated: index => dialog.viewModel.paymentIndex = index
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                Label { text: "Date"; color: dialog.shades.text }
                ItemDelegate {
                    objectName: "expenseDate"
                    Layout.fillWidth: true
                    background: Rectangle { radius: 8; color: "transparent"; border.color: dialog.shades.divider }
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon { name: "calendar_today"; size: 18; color: dialog.shades.secondaryText }
                        Label {
                            Layout.fillWidth: true
                            text: dialog.viewModel.dateText
                            color: dialog.shades.text
                        }
                    }
                    onClicked: datePicker.showDatePicker(dialog.viewModel.firstDay, dialog.viewModel.date,
                                                         dialog.viewModel.lastDay,
                                                         day => { if (day) dialog.viewModel.pickDate(day) })
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            Button {
                objectName: "expenseCancel"
                Layout.fillWidth: true
                text: "Cancel"
                flat: true
                enabled: !dialog.viewModel.saving
                onClicked: dialog.close()
            }
            ActionButton {
                objectName: "expenseSave"
                Layout.fillWidth: true
                highlighted: true
                writer: dialog.viewModel
                write: "saveExpense"
                dialog: dialog
                allowed: dialog.viewModel.canSave
                contentItem: Item {
                    implicitHeight: 24
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: dialog.viewModel.saving
                        running: visible
                        implicitWidth: 22
                        implicitHeight: 22
                        Material.accent: "white"
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: !dialog.viewModel.saving
                        text: "Save Expense"
                        color: "white"
                    }
                }
                onClicked: dialog.viewModel.save()
            }
        }
    }

    DatePicker { id: datePicker }
}
