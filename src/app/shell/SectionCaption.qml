import QtQuick
import QtQuick.Controls
import core.design

// A group's title in upper case: small, bold, letter-spaced, muted.
Label {
    property string title: ""
    property color mutedColor: "#64748B"

    text: title.toUpperCase()
    textFormat: Text.PlainText
    font.pixelSize: AppTypography.scaled(11)
    font.bold: true
    font.letterSpacing: 0.8
    color: mutedColor
    leftPadding: 24
    topPadding: 12
    bottomPadding: 4
}
