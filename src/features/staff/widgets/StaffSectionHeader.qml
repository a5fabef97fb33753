import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets

// An icon, a title and a subtitle above a group of cards of the staff list.
RowLayout {
    id: header

    property string icon: ""
    property string title: ""
    property string subtitle: ""
    property ShellPalette shades: null

    spacing: 10
    AppIcon { name: header.icon; size: 22; color: header.shades ? header.shades.text : "black" }
    ColumnLayout {
        spacing: 0
        Label { text: header.title; font.bold: true; font.pixelSize: 16; color: header.shades ? header.shades.text : "black" }
        Label { text: header.subtitle; font.pixelSize: 12; color: header.shades ? header.shades.secondaryText : "grey" }
    }
}
