import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff

// "/staff/payroll" and "/my-attendance/payroll": one person's salaries and advances with each
// month's net salary; adding and editing only where the page was opened to allow them.
Page {
    id: screen

    property string staffId: ""
    property string staffName: ""
    property bool canAdd: false
    property bool canEdit: false
    font.family: AppTypography.family
    readonly property StaffPayrollScreenModel viewModel: StaffPayrollScreenModel {
        staffId: screen.staffId
        staffName: screen.staffName
        canAdd: screen.canAdd
        canEdit: screen.canEdit
    }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    function pickFilter() {
        const year = new Date().getFullYear()
        rangePicker.showCustomDateRangePicker(new Date(year - 5, 0, 1),
            screen.viewModel.hasFilter ? { start: screen.viewModel.filterStart, end: screen.viewModel.filterEnd } : null,
            new Date(year + 1, 0, 1),
            function(range) { if (range) screen.viewModel.setFilter(range.start, range.end) })
    }
    function pickDate() {
        datePicker.showDatePicker(new Date(2020, 0, 1), screen.viewModel.dialogDate, new Date(),
            function(day) { if (day) screen.viewModel.pickDate(day) })
    }
    function openAdd() {
        screen.viewModel.beginAdd()
        salaryField.text = ""
        addAdvanceField.text = ""
        addChannel.currentIndex = 0
        addDialog.open()
    }
    function openEdit(id) {
        if (!screen.viewModel.beginEdit(id))
            return
        amountField.text = screen.viewModel.editAmountText
        editAdvanceField.text = ""
        editChannel.currentIndex = screen.viewModel.editChannelIndex
        editDialog.open()
    }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                objectName: "payrollTitle"
                Layout.fillWidth: true
                text: screen.viewModel.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
            ToolButton {
                id: filterButton
                objectName: "payrollFilterButton"
                contentItem: AppIcon { name: "calendar_today"; size: 20 }
                PlainToolTip { visible: filterButton.hovered; text: "Filter by date" }
                onClicked: screen.pickFilter()
            }
        }
    }

    footer: Rectangle {
        visible: screen.canAdd
        color: screen.shades.card
        implicitHeight: addSalary.implicitHeight + 24
        Button {
            id: addSalary
            objectName: "addSalaryButton"
            anchors.centerIn: parent
            flat: true
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "account_balance_wallet"; size: 18; color: screen.Material.accent }
                Label { text: "Add Salary"; color: screen.Material.accent }
            }
            background: Rectangle { radius: 18; color: "transparent"; border.color: screen.shades.outline }
            onClicked: screen.openAdd()
        }
    }

    DateRangePicker { id: rangePicker }
    DatePicker { id: datePicker }

    BusyIndicator {
        anchors.centerIn: parent
        visible: running
        running: screen.viewModel.status === ScreenModel.Loading
    }
    Label {
        objectName: "payrollNotice"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        visible: text !== ""
        text: screen.viewModel.notice
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: screen.shades.secondaryText
    }

    ColumnLayout {
        anchors.fill: parent
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 0
        PayrollTableHeader { Layout.fillWidth: true }
        ListView {
            id: table
            objectName: "payrollTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: screen.viewModel.rows
            footer: Item { height: 100; width: 1 }
            delegate: Column {
                id: line
                required property var record
                width: table.width
                PayrollPaymentRow {
                    width: parent.width
                    payment: line.record.payment
                    amountText: line.record.amountText
                    netSalaryText: line.record.netSalaryText
                    advances: line.record.advances
                    editAction: screen.canEdit ? function() { screen.openEdit(line.record.id) } : null
                }
                Rectangle { width: parent.width; height: 1; color: screen.shades.divider }
            }
        }
    }

    component DateRow: RowLayout {
        Layout.fillWidth: true
        Label { text: "Date"; Layout.fillWidth: true }
        Label { objectName: "payrollDialogDate"; text: screen.viewModel.dialogDateText }
        ToolButton {
            objectName: "payrollDateButton"
            contentItem: AppIcon { name: "calendar_today"; size: 18 }
            onClicked: screen.pickDate()
        }
    }

    component DialogError: Label {
        Layout.fillWidth: true
        visible: text !== ""
        text: screen.viewModel.dialogError
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: "#DC2626"
    }

    AppDialog {
        id: addDialog
        objectName: "addSalaryDialog"
        title: "Add Salary"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, screen.width - 32)
        onOpened: salaryField.forceActiveFocus()
        Connections {
            target: screen.viewModel
            enabled: addDialog.opened
            function onSaved() { addDialog.close() }
        }
        contentItem: ColumnLayout {
            spacing: 8
            DateRow {}
            TextField {
                id: salaryField
                objectName: "salaryField"
                Layout.fillWidth: true
                placeholderText: "Salary amount"
                leftPadding: 40
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Label { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "Rs. " }
            }
            ComboBox {
                id: addChannel
                objectName: "addChannel"
                Layout.fillWidth: true
                model: screen.viewModel.channels
            }
            TextField {
                id: addAdvanceField
                objectName: "addAdvanceField"
                Layout.fillWidth: true
                placeholderText: "Advance pay"
                leftPadding: 40
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Label { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "Rs. " }
            }
            DialogError { objectName: "addDialogError" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: addDialog.close() }
            ActionButton {
                objectName: "saveSalaryButton"
                text: "Save"
                highlighted: true
                writer: screen.viewModel
                write: "savePayment"
                dialog: addDialog
                onClicked: screen.viewModel.saveAdd(salaryField.text, addAdvanceField.text, addChannel.currentIndex)
            }
        }
    }

    AppDialog {
        id: editDialog
        objectName: "editPaymentDialog"
        readonly property bool isSalary: screen.viewModel.editIsSalary
        title: "Edit " + screen.viewModel.editTypeLabel
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, screen.width - 32)
        onOpened: amountField.forceActiveFocus()
        Connections {
            target: screen.viewModel
            enabled: editDialog.opened
            function onSaved() { editDialog.close() }
        }
        contentItem: ColumnLayout {
            spacing: 8
            DateRow {}
            TextField {
                id: amountField
                objectName: "amountField"
                Layout.fillWidth: true
                placeholderText: "Amount"
                leftPadding: 40
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Label { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "Rs. " }
            }
            ComboBox {
                id: editChannel
                objectName: "editChannel"
                Layout.fillWidth: true
                model: screen.viewModel.channels
            }
            TextField {
                id: editAdvanceField
                objectName: "editAdvanceField"
                Layout.fillWidth: true
                visible: editDialog.isSalary
                placeholderText: "Advance pay"
                leftPadding: 40
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Label { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "Rs. " }
            }
            DialogError { objectName: "editDialogError" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: editDialog.close() }
            ActionButton {
                objectName: "savePaymentButton"
                text: "Save"
                highlighted: true
                writer: screen.viewModel
                write: "savePayment"
                dialog: editDialog
                onClicked: screen.viewModel.saveEdit(amountField.text, editDialog.isSalary ? editAdvanceField.text : "",
                                                     editChannel.currentIndex)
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
