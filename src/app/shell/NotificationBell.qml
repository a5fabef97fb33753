import QtQuick
import QtQuick.Controls
import core.widgets
import core.design

// The bell: outlined without unread notifications, an amber ringing bell with a red count
// badge ("99+" from 100) otherwise; no tooltip while the count loads or has failed. A tap
// opens the notifications.
ToolButton {
    id: bell

    property int unreadCount: 0
    property string tooltip: ""
    property var open: null
    property color mutedColor: "#64748B"

    objectName: "notificationBell"
    implicitWidth: 40
    implicitHeight: 40
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.delay: 500
    ToolTip.text: tooltip
    onClicked: if (typeof open === "function") open()

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: bell.unreadCount > 0 ? "notifications_active" : "notifications_none"
            color: bell.unreadCount > 0 ? "#F59E0B" : bell.mutedColor
            size: 22
        }
        Rectangle {
            objectName: "bellBadge"
            visible: bell.unreadCount > 0
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 4 - bell.rightPadding
            anchors.topMargin: 4 - bell.topPadding
            height: 18
            width: Math.max(18, count.implicitWidth + 6)
            radius: 9
            color: "#EF4444"
            Label {
                id: count
                objectName: "bellBadgeText"
                anchors.centerIn: parent
                text: bell.unreadCount >= 100 ? "99+" : bell.unreadCount
                color: "white"
                font.pixelSize: AppTypography.scaled(10)
                font.bold: true
            }
        }
    }
}
