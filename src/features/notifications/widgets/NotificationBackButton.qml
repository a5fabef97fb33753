import QtQuick
import QtQuick.Controls
import core.widgets
import core.routing

// Back from the notifications: where the user came from, else the till.
ToolButton {
    id: back

    property color iconColor: "#1F2937"

    objectName: "notificationBackButton"
    ToolTip.visible: hovered
    ToolTip.text: "Back"
    contentItem: AppIcon { name: "arrow_back"; size: 20; color: back.iconColor }
    onClicked: Navigator.back("/billing")
}
