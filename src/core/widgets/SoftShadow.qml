import QtQuick

// A soft shadow under a rounded shape, drawn from one of the AppShadows presets.
Item {
    id: root

    property var preset: null
    property real radius: 0

    Repeater {
        model: root.preset ? Math.max(1, Math.round(root.preset.blur / 2)) : 0
        Rectangle {
            required property int index
            x: root.preset.offsetX - index
            y: root.preset.offsetY - index
            width: root.width + 2 * index
            height: root.height + 2 * index
            radius: root.radius + index
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, root.preset.color.a / (index + 1))
        }
    }
}
