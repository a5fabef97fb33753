import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A column head of the correction view's day rows; every column takes the same share.
Label {
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    font.pixelSize: 11
    font.weight: Font.Medium
    font.letterSpacing: 0.6
    opacity: 0.6
}
