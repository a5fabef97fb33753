import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// A titled card of one group of settings: the icon in its accent on a faint tint of it, the
// title, an optional trailing element, and the content below.
AppCard {
    id: card

    property string icon: ""
    property color accent: AppColors.primary
    property string title: ""
    property Component trailing: null
    default property alias content: body.data
    readonly property ShellPalette shades: ShellPalette { dark: card.Material.theme === Material.Dark }

    padding: 20

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 36
                height: 36
                radius: 8
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.12)
                AppIcon { anchors.centerIn: parent; name: card.icon; size: 20; color: card.accent }
            }
            Label {
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: card.shades.text
            }
            Loader { sourceComponent: card.trailing; visible: card.trailing !== null }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
    }
}
