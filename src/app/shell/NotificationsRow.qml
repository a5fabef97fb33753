import QtQuick
import QtQuick.Controls
import core.design
import core.widgets
import app.shell
import core.routing

// The expanded sidebar's notifications entry with its unread pill.
ItemDelegate {
    id: row

    property AppShellModel model: null
    property ShellPalette shades: null
    readonly property bool active: model.location.startsWith(PlannedRoutes.notifications)
    readonly property int count: model.unreadCount

    width: parent ? parent.width : 240
    height: 44
    onClicked: model.go(PlannedRoutes.notifications)

    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 10
        color: row.active ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12) : "transparent"
    }
    contentItem: Item {
        AppIcon {
            id: glyph
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            name: row.count > 0 ? "notifications_active" : "notifications_none"
            size: 20
            color: row.active ? AppColors.primary : row.count > 0 ? "#F59E0B" : row.shades.secondaryText
        }
        Label {
            anchors.left: glyph.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "Notifications"
            font.pixelSize: AppTypography.scaled(14)
            font.weight: row.active ? Font.DemiBold : Font.Medium
            color: row.active ? AppColors.primary : row.shades.secondaryText
        }
        Rectangle {
            objectName: "unreadPill"
            visible: row.count > 0
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            height: 20
            width: pill.implicitWidth + 14
            radius: 10
            color: "#EF4444"
            Label {
                id: pill
                anchors.centerIn: parent
                text: row.model.unreadPill
                color: "white"
                font.pixelSize: AppTypography.scaled(11)
                font.bold: true
            }
        }
    }
}
