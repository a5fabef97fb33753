import QtQuick
import QtQuick.Controls

// A small outlined chip with a text; the correction view's summary.
Rectangle {
    id: chip

    property string text: ""

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: "#BDBDBD"
    Label { id: label; anchors.centerIn: parent; text: chip.text; font.pixelSize: 12; opacity: 0.7 }
}
