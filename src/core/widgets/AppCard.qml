import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// A card: the theme's surface with corners of 12 over a low shadow of the theme's card shade.
// `color` may tint it and `outline` ring it where the ring says something (a resolved entry, the
// owner's store).
Pane {
    id: card

    readonly property bool dark: Material.theme === Material.Dark
    readonly property var tone: AppColors.palette(dark)
    property color color: tone.surface
    property color outline: "transparent"
    readonly property real radius: 12
    // Elevation 2: a shadow two pixels down, four wide.
    readonly property var shadow: ({ color: card.tone.cardShadow, offsetX: 0, offsetY: 2, blur: 4, spread: 0 })

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: card.radius
            preset: card.shadow
        }
        Rectangle {
            objectName: "cardFace"
            anchors.fill: parent
            radius: card.radius
            color: card.color
            border.width: card.outline.a > 0 ? 1 : 0
            border.color: card.outline
        }
    }
}
