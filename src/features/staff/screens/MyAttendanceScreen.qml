import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff
import core.routing

// "/my-attendance": a person's own attendance: shortcuts, the clock card, the period's
// figures and its days.
Page {
    id: screen

    font.family: AppTypography.family
    readonly property MyAttendanceScreenModel viewModel: MyAttendanceScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        visible: screen.viewModel.hasIdentity
        Material.background: screen.shades.card
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "My Profile"
            font.pixelSize: 18
            font.bold: true
            color: screen.shades.text
        }
    }

    DateRangePicker { id: rangePicker }

    Label {
        objectName: "notLoggedIn"
        anchors.centerIn: parent
        visible: !screen.viewModel.hasIdentity
        text: "Not logged in"
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        visible: screen.viewModel.hasIdentity
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 12

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                visible: running
                running: screen.viewModel.status === ScreenModel.Loading
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                visible: screen.viewModel.status === ScreenModel.Failed
                text: screen.viewModel.errorText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                visible: screen.viewModel.status === ScreenModel.Ready || screen.viewModel.status === ScreenModel.Empty
                spacing: 12

                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [
                            { icon: "payments", text: "Payroll", path: StaffRoutes.myPayroll },
                            { icon: "point_of_sale", text: "Cash Register", path: StaffRoutes.myCashRegister },
                            { icon: "schedule", text: "Shift", path: StaffRoutes.myShift },
                            { icon: "person", text: "My Profile", path: StaffRoutes.myProfile }
                        ]
                        delegate: Button {
                            required property var modelData
                            objectName: "shortcut/" + modelData.text
                            flat: true
                            contentItem: RowLayout {
                                spacing: 6
                                AppIcon { name: modelData.icon; size: 18; color: screen.Material.accent }
                                Label { text: modelData.text; color: screen.Material.accent }
                            }
                            onClicked: {
                                if (modelData.path === StaffRoutes.myProfile)
                                    Navigator.go(modelData.path)
                                else
                                    Navigator.push(modelData.path,
                                        { staffId: screen.viewModel.staffId, staffName: screen.viewModel.displayName })
                            }
                        }
                    }
                }
                UserClockCard {
                    objectName: "userClockCard"
                    Layout.fillWidth: true
                    name: screen.viewModel.displayName
                    email: screen.viewModel.email
                    active: screen.viewModel.active
                    record: screen.viewModel.shownRecord === undefined ? null : screen.viewModel.shownRecord
                    clockInAction: function() { screen.viewModel.clockIn() }
                    clockOutAction: function() { screen.viewModel.clockOut() }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    SummaryChip { width: Math.min(implicitWidth, 120); icon: "calendar_today"; label: "Days"; value: String(screen.viewModel.dayCount); tint: "#16A34A" }
                    SummaryChip { width: Math.min(implicitWidth, 150); icon: "schedule"; label: "Hours"; value: screen.viewModel.hoursText; tint: "#2563EB" }
                    SummaryChip { width: Math.min(implicitWidth, 150); icon: "receipt"; label: "Records"; value: String(screen.viewModel.recordCount); tint: "#EA580C" }
                    SummaryChip {
                        objectName: "periodChip"
                        width: Math.min(implicitWidth, 170)
                        icon: "date_range"; label: "Period"; value: screen.viewModel.periodText; tint: "#64748B"
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                const today = new Date()
                                rangePicker.showCustomDateRangePicker(new Date(2024, 0, 1),
                                    { start: screen.viewModel.periodStart, end: screen.viewModel.periodEnd },
                                    new Date(today.getFullYear(), today.getMonth() + 1, 0),
                                    function(range) { if (range) screen.viewModel.choosePeriod(range.start, range.end) })
                            }
                        }
                    }
                }
                Label { text: "Attendance History"; font.bold: true; font.pixelSize: 16; color: screen.shades.text }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.viewModel.status === ScreenModel.Empty
                    text: "No attendance records for this period"
                    color: screen.shades.secondaryText
                }
                Repeater {
                    model: screen.viewModel.days
                    delegate: DayRecord {
                        required property var modelData
                        Layout.fillWidth: true
                        dayKey: modelData.key
                        records: modelData.records
                    }
                }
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
