import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff

// One day of a person's own attendance: the day and its closed time, then a line per record.
Rectangle {
    id: day

    property string dayKey: ""
    // The day's AttendanceModel records, in the list's order.
    property var records: []
    readonly property ShellPalette shades: ShellPalette { dark: day.Material.theme === Material.Dark }

    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: shades.card
    border.width: 1
    border.color: shades.divider

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "dayHeading"
                Layout.fillWidth: true
                text: AttendanceText.dayHeading(day.dayKey)
                textFormat: Text.PlainText
                font.bold: true
                color: day.shades.text
            }
            Label {
                objectName: "dayTotal"
                text: AttendanceText.dayTotal(day.records)
                font.bold: true
                color: day.shades.text
            }
        }
        Repeater {
            model: day.records
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 6
                AppIcon { name: "login"; size: 16; color: "#16A34A" }
                Label { text: AttendanceText.clockTime(modelData.clockIn); color: day.shades.text }
                Rectangle {
                    visible: modelData.clockOut === null || modelData.clockOut === undefined
                    radius: 8
                    color: Qt.rgba(0.09, 0.64, 0.29, 0.15)
                    implicitWidth: activePill.implicitWidth + 12
                    implicitHeight: activePill.implicitHeight + 4
                    Label { id: activePill; anchors.centerIn: parent; text: "Active"; font.pixelSize: 11; color: "#16A34A" }
                }
                AppIcon {
                    visible: modelData.clockOut !== null && modelData.clockOut !== undefined
                    name: "arrow_forward"; size: 14; color: day.shades.secondaryText
                }
                AppIcon {
                    visible: modelData.clockOut !== null && modelData.clockOut !== undefined
                    name: "logout"; size: 16; color: "#DC2626"
                }
                Label {
                    visible: modelData.clockOut !== null && modelData.clockOut !== undefined
                    text: visible ? AttendanceText.clockTime(modelData.clockOut) : ""
                    color: day.shades.text
                }
                Item { Layout.fillWidth: true }
                Label {
                    visible: modelData.clockOut !== null && modelData.clockOut !== undefined
                    text: modelData.workedDurationLabel
                    color: day.shades.secondaryText
                }
            }
        }
    }
}
