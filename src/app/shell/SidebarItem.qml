import QtQuick
import QtQuick.Controls
import core.design
import core.widgets

// One desktop sidebar entry: a square icon tile with a tooltip while collapsed, an icon and
// label row while expanded; the active entry is tinted in the primary colour.
ItemDelegate {
    id: item

    property string glyph: ""
    property string label: ""
    property bool active: false
    property bool collapsed: false
    property ShellPalette shades: null
    property var tapAction: null

    width: parent ? parent.width : 200
    height: 44
    padding: 0
    hoverEnabled: true
    ToolTip.visible: collapsed && hovered
    ToolTip.text: label
    onClicked: if (typeof tapAction === "function") tapAction()

    readonly property color primaryTint: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b,
                                                 collapsed ? 0.15 : 0.12)

    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: item.collapsed ? 12 : 10
        anchors.rightMargin: item.collapsed ? 12 : 10
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 10
        color: item.active ? item.primaryTint : item.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent"
        border.width: item.active && item.collapsed ? 1 : 0
        border.color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.30)
    }

    contentItem: Item {
        AppIcon {
            id: glyph
            name: item.glyph
            size: 20
            color: item.active ? AppColors.primary : (item.shades ? item.shades.secondaryText : "#64748B")
            anchors.verticalCenter: parent.verticalCenter
            x: item.collapsed ? (parent.width - width) / 2 : 24
        }
        Label {
            visible: !item.collapsed
            anchors.left: glyph.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: item.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: AppTypography.scaled(14)
            font.weight: item.active ? Font.DemiBold : Font.Medium
            color: item.active ? AppColors.primary : (item.shades ? item.shades.secondaryText : "#64748B")
        }
    }
}
