import QtQuick
import core.design

// A horizontal rule between groups of entries.
Item {
    property ShellPalette shades: null
    property real thickness: 1

    width: parent ? parent.width : 0
    height: 12 + thickness
    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 24
        height: parent.thickness
        color: parent.shades ? parent.shades.divider : "#E2E8F0"
    }
}
