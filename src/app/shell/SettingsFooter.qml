import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import app.shell
import features.settings

// The sidebar's settings tile with the signed-in user; highlighted on the settings pages.
Rectangle {
    id: footer
    objectName: "settingsGear"

    property AppShellModel model: null
    property ShellPalette shades: null
    property bool collapsed: false
    property var syncStatus: null
    readonly property bool highlighted: model.location.startsWith(SettingsRoutes.settings)

    implicitHeight: collapsed ? 84 : 60
    radius: 12
    color: highlighted ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10)
                       : Qt.rgba(0.5, 0.5, 0.5, 0.06)
    border.width: highlighted ? 1.5 : 0
    border.color: AppColors.primary

    // The tile with its gear opens the settings.
    function open() { footer.model.go(footer.model.settingsPath) }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: footer.open()
    }
    ToolTip.visible: collapsed && tileHover.hovered
    ToolTip.text: "Settings"
    HoverHandler { id: tileHover }

    ColumnLayout {
        visible: footer.collapsed
        anchors.centerIn: parent
        spacing: 4
        GlobalSyncIndicator { status: footer.syncStatus; Layout.alignment: Qt.AlignHCenter }
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "settings"
            size: 20
            color: footer.highlighted ? AppColors.primary : footer.shades.secondaryText
        }
    }

    RowLayout {
        visible: !footer.collapsed
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 6
        spacing: 10
        ProfileAvatar {
            imageUrl: footer.model.avatarUrl
            avatarRadius: 14
            tint: footer.highlighted ? AppColors.primary : "#94A3B8"
            glyphColor: "white"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "footerOwnerName"
                Layout.fillWidth: true
                text: footer.model.ownerName
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                color: footer.shades.text
            }
            Label {
                objectName: "footerRoleLabel"
                Layout.fillWidth: true
                text: footer.model.desktopRoleLabel
                textFormat: Text.PlainText
                font.pixelSize: AppTypography.scaled(11)
                elide: Text.ElideRight
                color: footer.shades.secondaryText
            }
        }
        ColumnLayout {
            spacing: 0
            GlobalSyncIndicator { status: footer.syncStatus; implicitWidth: 28; implicitHeight: 28 }
            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "settings"
                size: 18
                color: footer.highlighted ? AppColors.primary : footer.shades.secondaryText
            }
        }
    }
}
