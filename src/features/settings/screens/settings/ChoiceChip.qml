import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// A tappable chip of a choice: the chosen one tinted in the primary colour with its border and
// text, the others in the card colour with the divider's border.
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
    border.color: selected ? AppColors.primary : shades.divider
    Label {
        id: chipLabel
        anchors.centerIn: parent
        text: chip.label
        color: chip.selected ? AppColors.primary : chip.shades.text
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
    }
    TapHandler { onTapped: chip.tapped() }
}
