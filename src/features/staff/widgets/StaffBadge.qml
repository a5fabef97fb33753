import QtQuick
import QtQuick.Controls

// A small tinted label beside a name on the staff list's cards.
Rectangle {
    id: badge

    property alias text: label.text
    property color tint: "grey"

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    Label { id: label; anchors.centerIn: parent; font.pixelSize: 10; font.bold: true; color: badge.tint }
}
