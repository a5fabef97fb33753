import QtQuick
import core.design
import core.widgets

// One tablet rail cell: the icon alone, in the primary colour on a tinted cell when selected.
Rectangle {
    id: item

    property string glyph: ""
    property bool selected: false
    property ShellPalette shades: null
    property var tapAction: null

    width: parent ? parent.width : 72
    height: 48
    color: selected ? shades.selectedTint : "transparent"

    AppIcon {
        anchors.centerIn: parent
        name: item.glyph
        size: 24
        color: item.selected ? AppColors.primary : item.shades.secondaryText
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (typeof item.tapAction === "function") item.tapAction()
    }
}
