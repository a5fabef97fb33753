import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The tall action button. Busy, it shows a white spinner and takes no tap, whatever its action.
LabelButton {
    id: button

    property string label: ""
    property var tapAction: null
    property bool busy: false
    property color backgroundColor: "transparent"

    implicitHeight: 56
    highlighted: true
    enabled: !busy && typeof tapAction === "function"
    Material.background: backgroundColor.a > 0 ? backgroundColor : undefined
    text: busy ? "" : label

    onClicked: if (!busy && typeof tapAction === "function") tapAction()

    BusyIndicator {
        objectName: "busySpinner"
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: button.busy
        running: button.busy
        Material.accent: "white"
    }
}
