import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets

// A figure of the period: icon and value in bold over a small label, in the chip's colour on
// a light tint of it.
Rectangle {
    id: chip

    property string icon: ""
    property string label: ""
    property string value: ""
    property color tint: "#16A34A"

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 14
    radius: 10
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.45)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 7
        anchors.leftMargin: 10
        spacing: 8
        AppIcon { name: chip.icon; size: 18; color: chip.tint }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "chipValue"
                Layout.fillWidth: true
                text: chip.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
                color: chip.tint
            }
            Label { text: chip.label; font.pixelSize: 11; color: chip.tint }
        }
    }
}
