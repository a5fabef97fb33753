import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff
import core.routing

// "/staff/attendance-detail": one staff member's records over a period, clocked in or out on
// their behalf, each day's first record open to correction.
Page {
    id: screen

    property string staffId: ""
    property string staffName: ""
    property string staffEmail: ""
    property string staffRole: ""
    font.family: AppTypography.family
    readonly property StaffAttendanceCorrectionViewModel viewModel: StaffAttendanceCorrectionViewModel {
        staff: ({ staffId: screen.staffId, staffName: screen.staffName, staffEmail: screen.staffEmail, staffRole: screen.staffRole })
    }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool wide: width >= 760
    readonly property color green: "#16A34A"
    readonly property color red: "#DC2626"

    function pickPeriod() {
        const today = new Date()
        rangePicker.showCustomDateRangePicker(new Date(2024, 0, 1),
            { start: viewModel.periodStart, end: viewModel.periodEnd },
            new Date(today.getFullYear(), today.getMonth() + 1, 0),
            function(range) { if (range) screen.viewModel.setPeriod(range.start, range.end) })
    }
    function openEditor(record) {
        editor.record = record
        editor.clockIn = record.clockIn.microseconds !== undefined ? new Date(record.clockIn.microseconds / 1000) : null
        editor.clockOut = record.clockOut ? new Date(record.clockOut.microseconds / 1000) : null
        viewModel.beginEdit()
        editor.open()
    }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                onClicked: Navigator.back(StaffRoutes.staff)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { text: screen.staffName; textFormat: Text.PlainText; font.bold: true; color: screen.shades.text; elide: Text.ElideRight; Layout.fillWidth: true }
                Label { text: screen.staffEmail; textFormat: Text.PlainText; font.pixelSize: 12; color: screen.shades.secondaryText; elide: Text.ElideRight; Layout.fillWidth: true }
            }
            Button {
                objectName: "clockInButton"
                visible: screen.wide
                flat: true
                enabled: !screen.viewModel.clockedIn && !screen.viewModel.clockingIn
                opacity: enabled ? 1 : 0.4
                contentItem: RowLayout {
                    spacing: 6
                    BusyIndicator { visible: running; running: screen.viewModel.clockingIn; implicitWidth: 18; implicitHeight: 18 }
                    AppIcon { visible: !screen.viewModel.clockingIn; name: "login"; size: 18; color: screen.green }
                    Label { text: "Clock In"; color: screen.green }
                }
                onClicked: screen.viewModel.clockIn()
            }
            Button {
                objectName: "clockOutButton"
                visible: screen.wide
                flat: true
                enabled: screen.viewModel.clockedIn && !screen.viewModel.clockingOut
                opacity: enabled ? 1 : 0.4
                contentItem: RowLayout {
                    spacing: 6
                    BusyIndicator { visible: running; running: screen.viewModel.clockingOut; implicitWidth: 18; implicitHeight: 18 }
                    AppIcon { visible: !screen.viewModel.clockingOut; name: "logout"; size: 18; color: screen.red }
                    Label { text: "Clock Out"; color: screen.red }
                }
                onClicked: screen.viewModel.clockOut()
            }
            OutlineChip { visible: screen.wide; text: screen.staffRole }
            Button {
                objectName: "periodBox"
                visible: screen.wide
                flat: true
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "calendar_today"; size: 18; color: screen.shades.text }
                    Label { text: screen.viewModel.periodText; color: screen.shades.text }
                }
                onClicked: screen.pickPeriod()
            }
            ToolButton {
                visible: !screen.wide
                enabled: !screen.viewModel.clockedIn && !screen.viewModel.clockingIn
                contentItem: AppIcon { name: "login"; size: 20; color: screen.green }
                ToolTip.visible: hovered
                ToolTip.text: "Clock In"
                onClicked: screen.viewModel.clockIn()
            }
            ToolButton {
                visible: !screen.wide
                enabled: screen.viewModel.clockedIn && !screen.viewModel.clockingOut
                contentItem: AppIcon { name: "logout"; size: 20; color: screen.red }
                ToolTip.visible: hovered
                ToolTip.text: "Clock Out"
                onClicked: screen.viewModel.clockOut()
            }
            ToolButton {
                visible: !screen.wide
                contentItem: AppIcon { name: "date_range"; size: 20; color: screen.shades.text }
                ToolTip.visible: hovered
                ToolTip.text: "Pick Date Range"
                onClicked: screen.pickPeriod()
            }
        }
    }

    DateRangePicker { id: rangePicker }
    DatePicker { id: datePicker }
    TimePicker { id: timePicker }

    Label {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: running
        running: screen.viewModel.status === ScreenModel.Loading
    }
    Label {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        text: "No records for this period"
        color: screen.shades.secondaryText
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 12
        Flow {
            Layout.fillWidth: true
            spacing: 8
            OutlineChip { objectName: "daysChip"; text: "Days: " + screen.viewModel.dayCount }
            OutlineChip { objectName: "hoursChip"; text: "Hours: " + screen.viewModel.hoursText }
            OutlineChip { objectName: "recordsChip"; text: "Records: " + screen.viewModel.recordCount }
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 12
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            model: screen.viewModel.days
            delegate: DayGroup {
                required property var modelData
                width: list.width - 16
                dayKey: modelData.key
                records: modelData.records
                staffName: screen.staffName
                editAction: function(record) { screen.openEditor(record) }
            }
        }
    }

    AppDialog {
        id: editor
        objectName: "editRecordDialog"
        property var record: null
        property var clockIn: null
        property var clockOut: null
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(screen.width - 32, 420)
        title: editor.record ? "Edit " + AttendanceText.dayKeyOf(editor.record.date) : ""
        closePolicy: screen.viewModel.saving ? Popup.NoAutoClose : Popup.CloseOnEscape

        function pick(which) {
            const base = which === "in" ? editor.clockIn : (editor.clockOut || editor.clockIn)
            const last = new Date(Date.now() + 24 * 3600 * 1000)
            datePicker.showDatePicker(new Date(2024, 0, 1), base, last, function(day) {
                if (!day || !editor.visible)
                    return
                timePicker.showTimePicker(base, function(time) {
                    if (!time)
                        return
                    const chosen = new Date(day.getFullYear(), day.getMonth(), day.getDate(), time.getHours(), time.getMinutes(), 0)
                    if (which === "in")
                        editor.clockIn = chosen
                    else
                        editor.clockOut = chosen
                })
            })
        }

        ColumnLayout {
            width: parent.width
            spacing: 8
            Label { text: editor.record ? editor.record.staffName : ""; textFormat: Text.PlainText }
            TimeRow { Layout.fillWidth: true; label: "in"; tint: screen.green; moment: editor.clockIn; editAction: function() { editor.pick("in") } }
            TimeRow { Layout.fillWidth: true; label: "out"; tint: screen.red; moment: editor.clockOut; editAction: function() { editor.pick("out") } }
            Label {
                objectName: "editError"
                Layout.fillWidth: true
                visible: screen.viewModel.editError !== ""
                text: screen.viewModel.editError
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: screen.Material.color(Material.Red)
            }
        }
        footer: DialogButtonBox {
            background: null
            Button {
                text: "Close"
                flat: true
                enabled: !screen.viewModel.saving
                onClicked: editor.close()
            }
            Button {
                text: screen.viewModel.saving ? "" : "Save"
                flat: true
                enabled: !screen.viewModel.saving
                BusyIndicator { anchors.centerIn: parent; visible: running; running: screen.viewModel.saving; implicitWidth: 20; implicitHeight: 20 }
                onClicked: screen.viewModel.saveRecord(editor.record.id, editor.clockIn, editor.clockOut ? editor.clockOut : new Date(NaN))
            }
        }
        Connections {
            target: screen.viewModel
            function onEditSaved() { editor.close() }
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
