import QtQuick
import QtQuick.Controls
import core.design
import core.widgets

// One phone drawer row: rounded, tinted and in the primary colour while selected.
ItemDelegate {
    id: item

    property string glyph: ""
    property string label: ""
    property bool selected: false
    property ShellPalette shades: null
    property var tapAction: null

    width: parent ? parent.width : 260
    height: 48
    onClicked: if (typeof tapAction === "function") tapAction()

    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 8
        color: item.selected ? item.shades.selectedTint : "transparent"
    }
    contentItem: Row {
        leftPadding: 12
        spacing: 16
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.glyph
            color: item.selected ? AppColors.primary : item.shades.secondaryText
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: item.label
            textFormat: Text.PlainText
            font.weight: item.selected ? Font.DemiBold : Font.Normal
            color: item.selected ? AppColors.primary : item.shades.text
        }
    }
}
