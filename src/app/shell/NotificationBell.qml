import QtQuick
import QtQuick.Controls
import core.widgets
import core.design

// The bell: outlined without unread notifications, an amber active bell with a red count
// badge ("99+" from 100) otherwise; a tap opens the notifications.
ToolButton {
    id: bell

    property int unreadCount: 0
    property var open: null
    property color mutedColor: "#64748B"

    implicitWidth: 40
    implicitHeight: 40
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: unreadCount > 0 ? unreadCount + " unread notifications" : "Notifications"
    onClicked: if (typeof open === "function") open()

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: bell.unreadCount > 0 ? "notifications_active" : "notifications_none"
            color: bell.unreadCount > 0 ? "#F59E0B" : bell.mutedColor
            size: 22
        }
        Rectangle {
            visible: bell.unreadCount > 0
            x: parent.width / 2 + 2
            y: 2
            height: 16
            width: Math.max(16, count.implicitWidth + 6)
            radius: 8
            color: "#EF4444"
            Label {
                id: count
                anchors.centerIn: parent
                text: bell.unreadCount >= 100 ? "99+" : bell.unreadCount
                color: "white"
                font.pixelSize: AppTypography.scaled(9)
                font.bold: true
            }
        }
    }
}
