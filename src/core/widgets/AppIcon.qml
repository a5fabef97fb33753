import QtQuick

// A glyph of the bundled Material icon font, named as the font names it ("point_of_sale").
Text {
    property string name: ""
    property real size: 24

    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
