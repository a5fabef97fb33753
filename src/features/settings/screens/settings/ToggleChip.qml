import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design
import core.widgets

// The Hardware tab's toggle chip: the chosen one tinted in the primary colour with its border
// and text, the others in the card colour over a soft shadow.
Rectangle {
    id: chip
    property string label
    property bool selected
    readonly property ShellPalette shades: ShellPalette { dark: chip.Material.theme === Material.Dark }
    signal tapped()

    implicitWidth: chipLabel.implicitWidth + 32
    implicitHeight: 36
    radius: 8
    color: selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15) : shades.card
    border.width: selected ? 1 : 0
    border.color: AppColors.primary
    SoftShadow {
        anchors.fill: parent
        z: -1
        visible: !chip.selected
        radius: chip.radius
        preset: AppShadows.small
    }
    Label {
        id: chipLabel
        anchors.centerIn: parent
        text: chip.label
        color: chip.selected ? AppColors.primary : chip.shades.text
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
    }
    TapHandler { onTapped: chip.tapped() }
}
