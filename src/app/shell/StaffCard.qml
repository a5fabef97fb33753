import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import app.shell

// The PIN staff session in the sidebar, with its logout.
Rectangle {
    id: card

    property AppShellModel model: null
    property ShellPalette shades: null
    property bool collapsed: false

    implicitHeight: collapsed ? 44 : 56
    radius: 10
    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
    border.color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.20)

    ToolButton {
        id: collapsedLogout
        objectName: "collapsedStaffLogout"
        visible: card.collapsed
        anchors.centerIn: parent
        PlainToolTip {
            objectName: "staffToolTip"
            visible: collapsedLogout.hovered
            text: card.model.staffName + " (" + card.model.staffRoleLabel + ") — Tap to logout"
        }
        contentItem: AppIcon { name: "badge"; color: AppColors.primary; size: 20 }
        onClicked: card.model.staffLogout()
    }

    RowLayout {
        visible: !card.collapsed
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 4
        spacing: 8
        Label { text: card.model.staffEmoji; font.pixelSize: AppTypography.scaled(18) }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                Layout.fillWidth: true
                text: card.model.staffName
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                color: card.shades.text
            }
            Label {
                text: card.model.staffRoleLabel
                font.pixelSize: AppTypography.scaled(11)
                color: card.shades.secondaryText
            }
        }
        ToolButton {
            objectName: "staffLogoutButton"
            ToolTip.visible: hovered
            ToolTip.text: "Staff Logout"
            contentItem: AppIcon { name: "logout"; size: 20; color: card.Material.color(Material.Red) }
            onClicked: card.model.staffLogout()
        }
    }
}
