import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// The theme's outlined button: the text colour on a border-coloured outline with corners of 10,
// padded 20 by 14.
LabelButton {
    id: button

    readonly property bool dark: Material.theme === Material.Dark
    readonly property var tone: AppColors.palette(dark)

    flat: true
    leftPadding: 20
    rightPadding: 20
    topPadding: 14
    bottomPadding: 14
    font.weight: Font.Medium
    Material.foreground: tone.onSurface
    background: Rectangle {
        objectName: "outlinedButtonFace"
        implicitWidth: 64
        implicitHeight: 40
        radius: 10
        color: button.down ? Qt.rgba(button.tone.onSurface.r, button.tone.onSurface.g, button.tone.onSurface.b, 0.08)
                           : "transparent"
        border.color: button.tone.border
        opacity: button.enabled ? 1 : 0.5
    }
}
