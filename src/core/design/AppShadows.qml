pragma Singleton
import QtQuick

// The two shadow presets: black at low opacity, offset downwards, blurred, no spread.
QtObject {
    readonly property var small: ({ color: Qt.rgba(0, 0, 0, 0.05), offsetX: 0, offsetY: 2, blur: 4, spread: 0 })
    readonly property var medium: ({ color: Qt.rgba(0, 0, 0, 0.08), offsetX: 0, offsetY: 4, blur: 8, spread: 0 })
}
