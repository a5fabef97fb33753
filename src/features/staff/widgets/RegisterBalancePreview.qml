import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import features.staff

// The balance editor's preview of its four fields, redrawn as they change: cash in, expenses,
// the expected balance and the variance, unreadable fields counting as 0.
Rectangle {
    id: preview

    property string opening: ""
    property string closing: ""
    property string cashIn: ""
    property string expenses: ""
    readonly property var lines: AttendanceText.registerPreview(opening, closing, cashIn, expenses)

    implicitHeight: column.implicitHeight + 24
    radius: 8
    color: Qt.rgba(preview.Material.primary.r, preview.Material.primary.g, preview.Material.primary.b, 0.08)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4
        Repeater {
            model: preview.lines
            delegate: Label { required property string modelData; text: modelData }
        }
    }
}
