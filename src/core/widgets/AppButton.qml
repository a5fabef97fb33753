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

    // Made only while busy: a window holds dozens of these buttons, few of them ever busy.
    Loader {
        anchors.centerIn: parent
        active: button.busy
        sourceComponent: BusyIndicator {
            objectName: "busySpinner"
            width: 24
            height: 24
            running: true
            Material.accent: "white"
        }
    }
}
