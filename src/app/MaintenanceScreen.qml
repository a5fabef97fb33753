import QtQuick
import QtQuick.Controls
import core.widgets

GateFrame {
    id: screen

    property var onRetry: null

    icon: "🚧"
    heading: "Under Maintenance"
    message: "We are improving your experience.\nPlease try again in a few minutes."

    LabelButton {
        objectName: "tryAgainButton"
        text: "↻  Try Again"
        Accessible.name: "Try Again"
        highlighted: true
        onClicked: if (screen.onRetry) screen.onRetry()
    }
}
