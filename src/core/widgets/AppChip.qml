import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// A choice chip in the theme's colours: the surface with a border-coloured outline, the chosen
// one tinted with the primary colour at 15 %; the label in the text colour, corners of 8.
Rectangle {
    id: chip

    property string label
    property bool selected
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var tone: AppColors.palette(dark)
    signal tapped()

    implicitWidth: chipLabel.implicitWidth + 32
    implicitHeight: 36
    radius: 8
    color: selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15) : tone.surface
    border.color: tone.border

    Label {
        id: chipLabel
        objectName: "chipLabel"
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        color: chip.tone.onSurface
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
    }
    TapHandler { onTapped: chip.tapped() }
}
