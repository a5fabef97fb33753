import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff

// A person's register of today on the register page: its summary, movements and the action
// area, with the opening, movement, correction, balance and close dialogs.
Item {
    id: view

    property CashRegisterScreenModel viewModel: null
    property ShellPalette shades: null
    readonly property bool wide: width >= 600
    readonly property real textScale: AppTypography.scale
    readonly property var widths: viewModel.actionWidths(actions.width, textScale)

    function openMovementDialog(inflow) {
        movementDialog.inflow = inflow
        movementAmount.text = ""
        movementReason.text = ""
        movementDialog.open()
    }
    // The dialogs' starting values, as the view-model hands them over.
    property var correctionStart: ({})
    property var balanceStart: ({})

    function openCorrection(row) {
        view.correctionStart = view.viewModel.movementAt(row)
        correctionDialog.row = row
        correctionDialog.inflow = view.correctionStart.inflow
        correctionAmount.text = view.correctionStart.amount
        correctionReason.text = view.correctionStart.reason
        correctionDialog.open()
    }
    function openBalances() {
        view.balanceStart = view.viewModel.balanceFields()
        balanceStaff.currentIndex = view.viewModel.balanceStaffIndex()
        balanceOpening.text = view.balanceStart.opening
        balanceClosing.text = view.balanceStart.closing
        balanceCashIn.text = view.balanceStart.cashIn
        balanceExpenses.text = view.balanceStart.expenses
        balanceDialog.open()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: running
        running: view.viewModel.status === ScreenModel.Loading
    }
    Label {
        objectName: "registerError"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        visible: view.viewModel.status === ScreenModel.Failed
        text: view.viewModel.errorText
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
    }

    ColumnLayout {
        anchors.fill: parent
        visible: view.viewModel.status === ScreenModel.Ready
        spacing: 0

        // Wide, the summary and heading stand and only the rows scroll; narrow, all of it scrolls.
        ScrollView {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: body.availableWidth
                spacing: 12

                RegisterSummary {
                    objectName: "registerSummary"
                    Layout.fillWidth: true
                    Layout.margins: 16
                    Layout.bottomMargin: 0
                    staffName: view.viewModel.personName
                    date: view.viewModel.dateText
                    lines: view.viewModel.summary
                    editAction: view.viewModel.hasRegister && view.viewModel.isOwner ? function() { view.openBalances() } : null
                }
                Label {
                    objectName: "registerCloseError"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: text !== ""
                    text: view.viewModel.closeError
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: "#DC2626"
                }
                Label {
                    objectName: "noRegisterText"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 24
                    visible: !view.viewModel.hasRegister
                    text: view.viewModel.noRegisterText
                    textFormat: Text.PlainText
                    color: view.shades.secondaryText
                }
                Button {
                    objectName: "openRegisterButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !view.viewModel.hasRegister
                    enabled: view.viewModel.canCreate
                    highlighted: true
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon { name: "lock_open"; size: 18; color: "white" }
                        Label { text: "Open Cash Register"; color: "white" }
                    }
                    onClicked: view.openOpening()
                }
                Label {
                    Layout.leftMargin: 16
                    visible: view.viewModel.hasRegister
                    text: "Cash Movements"
                    font.bold: true
                    font.pixelSize: 16
                    color: view.shades.text
                }
                CashMovementTableHeader {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: view.viewModel.hasRegister && view.wide && view.viewModel.movements.count > 0
                }
                Label {
                    objectName: "noMovementsText"
                    Layout.leftMargin: 16
                    visible: view.viewModel.hasRegister && !view.wide && view.viewModel.movements.count === 0
                    text: "No cash movements recorded"
                    color: view.shades.secondaryText
                }
                Repeater {
                    model: view.viewModel.movements
                    delegate: ColumnLayout {
                        id: movementRow
                        required property var record
                        required property int index
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        spacing: 0
                        CashMovementRow {
                            objectName: "movementRow" + movementRow.index
                            Layout.fillWidth: true
                            movement: movementRow.record
                            editAction: view.viewModel.movementsEditable ? function() { view.openCorrection(movementRow.index) } : null
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; visible: view.wide; color: view.shades.divider }
                    }
                }
            }
        }

        // The action area, kept clear of the window's bottom edge.
        Flow {
            id: actions
            objectName: "registerActions"
            Layout.fillWidth: true
            Layout.margins: 16
            visible: view.viewModel.hasRegister && view.viewModel.showActions
            spacing: 12
            Button {
                objectName: "cashInButton"
                visible: view.viewModel.registerOpen
                width: view.widths["cashIn"]
                enabled: view.viewModel.canCreate
                flat: true
                text: "Cash In"
                onClicked: view.openMovementDialog(true)
            }
            Button {
                objectName: "addExpenseButton"
                visible: view.viewModel.registerOpen
                width: view.widths["expense"]
                enabled: view.viewModel.canCreate
                flat: true
                text: "Add Expense"
                onClicked: view.openMovementDialog(false)
            }
            Button {
                objectName: "closeRegisterButton"
                visible: view.viewModel.registerOpen
                width: view.widths["close"]
                enabled: view.viewModel.mayClose && !view.viewModel.closing
                highlighted: true
                text: "Close Register"
                onClicked: {
                    countedCash.text = ""
                    closeDialog.open()
                }
            }
            Button {
                objectName: "openNewRegisterButton"
                visible: !view.viewModel.registerOpen
                width: view.widths["reopen"]
                enabled: view.viewModel.canCreate
                flat: true
                text: "Open New Register"
                onClicked: view.openOpening()
            }
        }
    }

    function openOpening() {
        openingCash.text = ""
        openingDialog.open()
    }

    AppDialog {
        id: openingDialog
        objectName: "openRegisterDialog"
        title: view.viewModel.openTitle
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(400, view.width - 32)
        onOpened: openingCash.focusInput()
        contentItem: ColumnLayout {
            spacing: 12
            Label { Layout.fillWidth: true; text: "Enter the cash available when this register opens."; wrapMode: Text.WordWrap }
            RupeeField { id: openingCash; objectName: "openingCash"; Layout.fillWidth: true; placeholderText: "Opening cash" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: openingDialog.close() }
            ActionButton {
                objectName: "confirmOpenButton"
                text: "Open"
                highlighted: true
                writer: view.viewModel
                write: "openRegister"
                dialog: openingDialog
                onClicked: if (view.viewModel.openRegister(openingCash.text)) openingDialog.close()
            }
        }
    }

    AppDialog {
        id: movementDialog
        objectName: "movementDialog"
        property bool inflow: true
        title: inflow ? "Add Cash In" : "Add Expense"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(400, view.width - 32)
        onOpened: movementAmount.focusInput()
        contentItem: ColumnLayout {
            spacing: 12
            RupeeField {
                id: movementAmount
                objectName: "movementAmount"
                Layout.fillWidth: true
                placeholderText: movementDialog.inflow ? "Cash in amount" : "Expense amount"
            }
            TextField {
                id: movementReason
                objectName: "movementReason"
                Layout.fillWidth: true
                placeholderText: movementDialog.inflow ? "Cash in reason" : "Expense reason"
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: movementDialog.close() }
            ActionButton {
                objectName: "saveMovementButton"
                text: "Save"
                highlighted: true
                writer: view.viewModel
                write: "addMovement"
                dialog: movementDialog
                onClicked: if (view.viewModel.addMovement(movementDialog.inflow, movementAmount.text, movementReason.text)) movementDialog.close()
            }
        }
    }

    AppDialog {
        id: correctionDialog
        objectName: "correctionDialog"
        property int row: -1
        property bool inflow: true
        title: "Edit Cash Movement"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(400, view.width - 32)
        contentItem: ColumnLayout {
            spacing: 12
            RowLayout {
                spacing: 8
                Button {
                    objectName: "correctionCashIn"
                    text: "Cash In"
                    checkable: true
                    checked: correctionDialog.inflow
                    onClicked: correctionDialog.inflow = true
                }
                Button {
                    objectName: "correctionExpense"
                    text: "Expense"
                    checkable: true
                    checked: !correctionDialog.inflow
                    onClicked: correctionDialog.inflow = false
                }
            }
            RupeeField { id: correctionAmount; objectName: "correctionAmount"; Layout.fillWidth: true; placeholderText: "Amount" }
            TextField { id: correctionReason; objectName: "correctionReason"; Layout.fillWidth: true; placeholderText: "Reason" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: correctionDialog.close() }
            ActionButton {
                objectName: "saveCorrectionButton"
                text: "Save"
                highlighted: true
                writer: view.viewModel
                write: "editMovement"
                dialog: correctionDialog
                onClicked: if (view.viewModel.editMovement(correctionDialog.row, correctionDialog.inflow,
                                                          correctionAmount.text, correctionReason.text)) correctionDialog.close()
            }
        }
    }

    AppDialog {
        id: balanceDialog
        objectName: "balanceDialog"
        title: "Edit Cash Register"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(360, view.width - 16)
        contentItem: ScrollView {
            contentWidth: availableWidth
            implicitHeight: Math.min(balanceColumn.implicitHeight, view.height - 180)
            ColumnLayout {
                id: balanceColumn
                width: parent.width
                spacing: 8
                Label { text: "Staff name"; font.pixelSize: 12; opacity: 0.7 }
                ComboBox {
                    id: balanceStaff
                    objectName: "balanceStaff"
                    Layout.fillWidth: true
                    model: view.viewModel.balanceStaffNames
                }
                Label { text: "Opening balance"; font.pixelSize: 12; opacity: 0.7 }
                RupeeField { id: balanceOpening; objectName: "balanceOpening"; Layout.fillWidth: true }
                Label { text: "Closing balance"; font.pixelSize: 12; opacity: 0.7 }
                RupeeField { id: balanceClosing; objectName: "balanceClosing"; Layout.fillWidth: true }
                Label { text: "Cash in"; font.pixelSize: 12; opacity: 0.7 }
                RupeeField { id: balanceCashIn; objectName: "balanceCashIn"; Layout.fillWidth: true }
                Label { text: "Expenses"; font.pixelSize: 12; opacity: 0.7 }
                RupeeField { id: balanceExpenses; objectName: "balanceExpenses"; Layout.fillWidth: true }
                RegisterBalancePreview {
                    Layout.fillWidth: true
                    opening: balanceOpening.text
                    closing: balanceClosing.text
                    cashIn: balanceCashIn.text
                    expenses: balanceExpenses.text
                }
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: balanceDialog.close() }
            ActionButton {
                objectName: "saveBalancesButton"
                text: "Save"
                highlighted: true
                writer: view.viewModel
                write: "saveBalances"
                dialog: balanceDialog
                onClicked: view.viewModel.saveBalances(balanceStaff.currentIndex, balanceOpening.text, balanceClosing.text,
                                                       balanceCashIn.text, balanceExpenses.text)
            }
        }
        Connections {
            target: view.viewModel
            function onBalancesSaved() { balanceDialog.close() }
        }
    }

    AppDialog {
        id: closeDialog
        objectName: "closeRegisterDialog"
        title: "Close Register"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(400, view.width - 32)
        onOpened: countedCash.forceActiveFocus()
        contentItem: ColumnLayout {
            spacing: 12
            Label { objectName: "expectedCash"; text: view.viewModel.expectedText }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "Rs. " }
                TextField {
                    id: countedCash
                    objectName: "countedCash"
                    Layout.fillWidth: true
                    placeholderText: "Counted cash at closing"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: closeDialog.close() }
            ActionButton {
                objectName: "confirmCloseButton"
                text: "Close"
                highlighted: true
                writer: view.viewModel
                write: "closeRegister"
                dialog: closeDialog
                onClicked: if (view.viewModel.closeRegister(countedCash.text)) closeDialog.close()
            }
        }
    }

    SnackBar {
        host: view.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
