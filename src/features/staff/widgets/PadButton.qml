import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design
import core.widgets

// One key of the PIN pad: a digit or "C" as text, or an icon. Without an action it is
// disabled: no press, no ripple.
AbstractButton {
    id: key

    property string label: ""
    property string glyph: ""
    property var pressAction: null

    implicitWidth: 72
    implicitHeight: 56
    enabled: typeof pressAction === "function"
    focusPolicy: Qt.NoFocus
    onClicked: if (enabled) pressAction()

    background: Rectangle {
        radius: 12
        color: key.Material.theme === Material.Dark ? "#3A3A3F" : "#E3E3E8"
        opacity: key.enabled ? 1 : 0.5
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: key.Material.foreground
            opacity: key.pressed ? 0.12 : 0
        }
    }

    contentItem: Item {
        Label {
            anchors.centerIn: parent
            visible: key.glyph === ""
            text: key.label
            textFormat: Text.PlainText
            font.pixelSize: 24
            font.weight: Font.DemiBold
            font.family: AppTypography.family
        }
        AppIcon {
            anchors.centerIn: parent
            visible: key.glyph !== ""
            name: key.glyph
            size: 24
            color: key.Material.foreground
        }
    }
}
