import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets
import app.shell
import core.design
import core.routing
import features.notifications

// The desktop page header: the crumb "Home / section", the sync indicator and the bell.
Rectangle {
    id: header

    property AppShellModel model: null
    property ShellPalette shades: null
    property var syncStatus: null
    readonly property bool onNotifications: model.location === PlannedRoutes.notifications

    implicitHeight: 56
    color: shades.card

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: header.shades.divider }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 16
        spacing: 8

        NotificationBackButton {
            visible: header.onNotifications
            iconColor: header.shades.text
        }
        Label { text: "Home"; font.pixelSize: AppTypography.scaled(13); color: header.shades.outline }
        Label { text: "/"; font.pixelSize: AppTypography.scaled(13); color: header.shades.divider }
        Label {
            objectName: "headerCrumb"
            text: header.model.crumb
            font.pixelSize: AppTypography.scaled(13)
            font.weight: Font.Medium
            color: header.shades.secondaryText
        }
        Item { Layout.fillWidth: true }
        MarkAllNotificationsReadButton {
            visible: header.onNotifications
            textColor: header.shades.text
        }
        GlobalSyncIndicator { status: header.syncStatus }
        NotificationBell {
            unreadCount: header.model.unreadCount
            tooltip: header.model.bellTooltip
            mutedColor: header.shades.secondaryText
            open: () => header.model.go(PlannedRoutes.notifications)
        }
    }
}
