import QtQuick
import QtQuick.Controls

// An orange dot beside a record whose writes the server has not confirmed yet.
Rectangle {
    property bool pending: false
    property real size: 8

    visible: pending
    width: pending ? size : 0
    height: width
    radius: width / 2
    color: "#F59E0B"

    ToolTip.visible: pendingHover.hovered
    ToolTip.text: "Not synced to cloud"
    HoverHandler { id: pendingHover }
}
