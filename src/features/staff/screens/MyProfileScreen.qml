import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff
import core.routing

// "/my-profile": the PIN staff member's, the member's or the owner's profile, with the staff
// view's shortcuts and the owner's way to the attendance of all staff.
Page {
    id: screen

    font.family: AppTypography.family
    readonly property MyProfileScreenModel viewModel: MyProfileScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shown: viewModel.kind !== MyProfileScreenModel.None

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            ToolButton {
                id: backButton
                objectName: "profileBack"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                PlainToolTip { visible: backButton.hovered; text: "Back" }
                onClicked: Navigator.back(screen.viewModel.backTarget)
            }
            Label {
                Layout.fillWidth: true
                text: "My Profile"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
        }
    }

    Label {
        objectName: "profileUnavailable"
        anchors.centerIn: parent
        visible: !screen.shown
        text: "Profile not available"
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        visible: screen.shown
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 48, 560)
            x: (scroller.availableWidth - width) / 2
            spacing: 12

            Item { implicitHeight: ResponsiveHelper.isDesktop(screen.width) ? 24 : 40 }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 96
                implicitHeight: 96
                radius: 48
                color: Qt.rgba(screen.Material.accent.r, screen.Material.accent.g, screen.Material.accent.b, 0.15)
                Label {
                    objectName: "profileInitial"
                    anchors.centerIn: parent
                    text: screen.viewModel.initial
                    font.pixelSize: 40
                    font.bold: true
                    color: screen.Material.accent
                }
            }
            Label {
                objectName: "profileName"
                Layout.alignment: Qt.AlignHCenter
                text: screen.viewModel.name
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.bold: true
                color: screen.shades.text
            }
            StaffBadge {
                Layout.alignment: Qt.AlignHCenter
                text: screen.viewModel.pill
                tint: screen.Material.accent
            }
            StaffBadge {
                objectName: "profileStatus"
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.statusText !== ""
                text: screen.viewModel.statusText
                tint: screen.viewModel.statusColor === "" ? "grey" : screen.viewModel.statusColor
            }
            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: screen.viewModel.rows
                        delegate: RowLayout {
                            required property var modelData
                            required property int index
                            objectName: "profileRow" + index
                            spacing: 12
                            AppIcon { name: modelData.icon; size: 20; color: screen.Material.accent }
                            ColumnLayout {
                                spacing: 0
                                Label { text: modelData.label; font.pixelSize: 12; color: screen.shades.secondaryText }
                                Label { text: modelData.value; textFormat: Text.PlainText; font.weight: Font.Medium; color: screen.shades.text }
                            }
                        }
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                visible: screen.viewModel.kind === MyProfileScreenModel.Staff
                spacing: 8
                Repeater {
                    model: [
                        { icon: "schedule", text: "Attendance" },
                        { icon: "point_of_sale", text: "Cash Register" },
                        { icon: "event", text: "Shift" }
                    ]
                    delegate: Button {
                        required property var modelData
                        objectName: "profileChip/" + modelData.text
                        flat: true
                        contentItem: RowLayout {
                            spacing: 6
                            AppIcon { name: modelData.icon; size: 18; color: screen.Material.accent }
                            Label { text: modelData.text; color: screen.Material.accent }
                        }
                        onClicked: {
                            const person = { staffId: screen.viewModel.personId, staffName: screen.viewModel.name }
                            if (modelData.text === "Attendance")
                                Navigator.go(StaffRoutes.myAttendance)
                            else if (modelData.text === "Cash Register")
                                Navigator.push(StaffRoutes.myCashRegister, person)
                            else
                                Navigator.push(StaffRoutes.myShift, person)
                        }
                    }
                }
            }
            Button {
                objectName: "staffAttendanceButton"
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.kind === MyProfileScreenModel.Owner
                flat: true
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "schedule"; size: 18; color: screen.Material.accent }
                    Label { text: "Staff Attendance"; color: screen.Material.accent }
                }
                onClicked: Navigator.go(StaffRoutes.attendance)
            }
            Item { implicitHeight: 24 }
        }
    }
}
