import QtQuick
import QtQuick.Controls.Material
import core.design

// The face of a filled text input: the input fill, corners of 10, a faint outline while idle,
// the primary colour 2 wide in focus, red under an error.
Rectangle {
    id: face
    required property Item control
    property bool error: false
    readonly property var tone: AppColors.palette(face.control.Material.theme === Material.Dark)
    readonly property color outline: face.tone.border

    implicitWidth: 120
    implicitHeight: 48
    radius: 10
    color: face.tone.inputFill
    border.width: face.control.activeFocus ? 2 : 1
    border.color: face.control.activeFocus ? AppColors.primary
                : face.error ? face.tone.error
                : Qt.rgba(face.outline.r, face.outline.g, face.outline.b, face.control.enabled ? 0.3 : 0.5)
}
