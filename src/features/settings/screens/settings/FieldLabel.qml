import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// A field's label in a muted colour, with a red " *" when the field is required.
Label {
    id: label
    property string label: ""
    property bool required: false
    readonly property ShellPalette shades: ShellPalette { dark: label.Material.theme === Material.Dark }

    textFormat: Text.StyledText
    text: label.label + (label.required ? "<font color=\"#EF4444\"> *</font>" : "")
    color: label.shades.secondaryText
    font.pixelSize: 13
}
