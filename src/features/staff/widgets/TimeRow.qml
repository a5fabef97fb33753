import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets
import features.staff

// One time of the record editor: its label in its colour, the date and time or "Not set", and
// the edit icon.
RowLayout {
    id: row

    property string label: ""
    // A Timestamp, a Date or null.
    property var moment: null
    property color tint: "#16A34A"
    property var editAction: null

    spacing: 8
    Label { Layout.preferredWidth: 36; text: row.label; color: row.tint; font.bold: true }
    Label {
        objectName: "timeRowValue"
        Layout.fillWidth: true
        text: AttendanceText.timeRow(row.moment)
    }
    ToolButton {
        contentItem: AppIcon { name: "edit"; size: 18 }
        onClicked: if (typeof row.editAction === "function") row.editAction()
    }
}
