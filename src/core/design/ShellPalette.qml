import QtQuick
import QtQuick.Controls.Material

// The neutral colours of the shells and of the screens in them for the theme in force: card,
// page background, text, muted text and dividers.
QtObject {
    property bool dark: false
    readonly property color card: dark ? "#1E293B" : "#FFFFFF"
    readonly property color scaffold: dark ? "#0F172A" : "#F8FAFC"
    readonly property color text: dark ? "#F1F5F9" : "#0F172A"
    readonly property color secondaryText: dark ? "#94A3B8" : "#64748B"
    readonly property color outline: dark ? "#64748B" : "#94A3B8"
    readonly property color divider: dark ? "#334155" : "#E2E8F0"
    readonly property color selectedTint: Qt.rgba(0x63 / 255, 0x66 / 255, 0xF1 / 255, 0.10)
}
