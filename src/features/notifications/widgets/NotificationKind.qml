import QtQuick
import core.widgets

// A notification kind's icon on a circle of its colour at 15 %.
Rectangle {
    id: kind

    property string name: "system"
    readonly property color tone: name === "announcement" ? "#2196F3" : name === "alert" ? "#FF9800"
                                : name === "reminder" ? "#4CAF50" : "#9E9E9E"

    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
    AppIcon {
        anchors.centerIn: parent
        size: 20
        color: kind.tone
        name: kind.name === "announcement" ? "campaign" : kind.name === "alert" ? "warning"
            : kind.name === "reminder" ? "alarm" : "info"
    }
}
