import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff
import core.routing

// "/attendance": the signed-in owner's or member's own attendance over a period, with the
// clock card, the period's figures and one card per day; without an identity, the names of
// today's records and of the active staff.
Page {
    id: screen

    font.family: AppTypography.family
    readonly property AttendanceScreenModel viewModel: AttendanceScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "Attendance"
            font.pixelSize: 18
            font.bold: true
            color: screen.shades.text
        }
    }

    DateRangePicker { id: rangePicker }

    Component {
        id: profileButton
        Button {
            highlighted: true
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "person"; size: 18; color: "white" }
                Label { text: "My Profile"; color: "white" }
            }
            onClicked: Navigator.go(StaffRoutes.myProfile)
        }
    }

    // Without an identity: the names, in two tabs.
    ColumnLayout {
        anchors.fill: parent
        visible: !screen.viewModel.hasIdentity
        spacing: 0
        BusyIndicator {
            Layout.alignment: Qt.AlignCenter
            visible: running
            running: !screen.viewModel.hasIdentity && screen.viewModel.namesLoading
        }
        TabBar {
            id: tabs
            Layout.fillWidth: true
            visible: !screen.viewModel.namesLoading
            TabButton { text: "Today" }
            TabButton { text: "History" }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            visible: !screen.viewModel.namesLoading
            spacing: 8
            Loader { sourceComponent: profileButton }
            Label {
                visible: screen.viewModel.names.length === 0
                Layout.alignment: Qt.AlignHCenter
                text: screen.viewModel.demo ? "No attendance records in the demo yet" : "Not logged in"
            }
            Label {
                visible: screen.viewModel.names.length > 0
                text: tabs.currentIndex === 0 ? "Attendance Overview" : "Attendance History"
                font.bold: true
                font.pixelSize: 16
            }
            Repeater {
                model: screen.viewModel.names
                delegate: Rectangle {
                    required property string modelData
                    Layout.fillWidth: true
                    implicitHeight: 48
                    radius: 8
                    color: screen.shades.card
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        AppIcon { name: tabs.currentIndex === 0 ? "person" : "history"; size: 20 }
                        Label { Layout.fillWidth: true; text: modelData; textFormat: Text.PlainText }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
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

            Label {
                objectName: "demoError"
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
                visible: screen.viewModel.status !== ScreenModel.Failed
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    Loader { sourceComponent: profileButton }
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
                        width: Math.min(implicitWidth, 150)
                        icon: "date_range"; label: "Period"; value: screen.viewModel.periodText; tint: "#64748B"
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                const today = new Date()
                                rangePicker.showCustomDateRangePicker(new Date(2024, 0, 1),
                                    { start: screen.viewModel.periodStart, end: screen.viewModel.periodEnd },
                                    new Date(today.getFullYear(), today.getMonth() + 1, 0),
                                    function(range) { if (range) screen.viewModel.setPeriod(range.start, range.end) })
                            }
                        }
                    }
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: running
                    running: screen.viewModel.status === ScreenModel.Loading
                }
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
