import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff

// One day of the correction view: the day, the staff member and (for a single record) its
// document id, the edit button, a row per record and the day's closed total.
ColumnLayout {
    id: group

    property string dayKey: ""
    property var records: []
    property string staffName: ""
    // Called with the record to edit.
    property var editAction: null
    readonly property ShellPalette shades: ShellPalette { dark: group.Material.theme === Material.Dark }

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "groupHeading"
                text: AttendanceText.dayGroupHeading(group.dayKey)
                textFormat: Text.PlainText
                font.bold: true
                color: group.shades.text
            }
            Label { text: group.staffName; textFormat: Text.PlainText; font.pixelSize: 12; color: group.shades.secondaryText }
            Label {
                objectName: "docId"
                visible: group.records.length === 1
                text: visible ? "Doc: " + group.records[0].id : ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: group.shades.secondaryText
            }
        }
        ToolButton {
            id: editButton
            objectName: "editRecordButton"
            visible: group.records.length > 0
            contentItem: AppIcon { name: "edit"; size: 18; color: group.shades.text }
            PlainToolTip { visible: editButton.hovered; text: "Edit record" }
            onClicked: if (typeof group.editAction === "function") group.editAction(group.records[0])
        }
    }
    RowLayout {
        Layout.fillWidth: true
        ColumnLabel { text: "IN" }
        ColumnLabel { text: "OUT" }
        ColumnLabel { text: "DUR" }
        ColumnLabel { text: "IN LOC" }
        ColumnLabel { text: "OUT LOC" }
    }
    Repeater {
        model: group.records
        delegate: RowLayout {
            required property var modelData
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; Layout.preferredWidth: 1; text: AttendanceText.clockTime(modelData.clockIn) }
            Label { Layout.fillWidth: true; Layout.preferredWidth: 1; text: AttendanceText.clockTime(modelData.clockOut); opacity: modelData.clockOut ? 1 : 0.5 }
            Label { Layout.fillWidth: true; Layout.preferredWidth: 1; text: AttendanceText.duration(modelData) }
            LocText { Layout.fillWidth: true; Layout.preferredWidth: 1; record: modelData; clockIn: true }
            LocText { Layout.fillWidth: true; Layout.preferredWidth: 1; record: modelData; clockIn: false }
        }
    }
    Label {
        objectName: "groupTotal"
        text: "Day Total: " + AttendanceText.dayTotal(group.records)
        font.bold: true
        color: group.shades.text
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: group.shades.divider }
}
