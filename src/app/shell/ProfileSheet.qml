import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import app.shell
import features.settings

// The phone's profile sheet: who is signed in, links to the account and shop settings, the
// support contact and the way out. It keeps what it showed when it opened.
Popup {
    id: sheet

    property AppShellModel model: null
    property ShellPalette shades: null

    // Taken when the sheet opens.
    property string shopName: ""
    property string ownerName: ""
    property string email: ""
    property string avatarUrl: ""

    signal helpRequested()
    signal logoutRequested()

    function go(location) {
        close()
        model.go(location)
    }

    onAboutToShow: {
        shopName = model.shopName
        ownerName = model.ownerName
        email = model.email
        avatarUrl = model.avatarUrl
    }

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalDim { dark: sheet.shades !== null && sheet.shades.dark }
    width: parent ? Math.min(parent.width, 600) : 400
    height: Math.min(implicitHeight, parent ? parent.height : implicitHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: 12
    bottomPadding: 16

    background: Rectangle {
        color: sheet.shades.card
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: parent.color }
    }

    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 6

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 40; height: 4; radius: 2
                color: "#CBD5E1"
            }
            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                width: 56
                height: 56
                ProfileAvatar { imageUrl: sheet.avatarUrl; avatarRadius: 28 }
                Rectangle {
                    objectName: "editProfileBadge"
                    width: 22; height: 22; radius: 11
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    color: AppColors.primary
                    border.width: 2
                    border.color: sheet.shades.card
                    AppIcon { anchors.centerIn: parent; name: "edit"; size: 12; color: "white" }
                    MouseArea { anchors.fill: parent; onClicked: sheet.go(SettingsRoutes.account) }
                }
            }
            Label {
                visible: sheet.shopName.length > 0
                Layout.alignment: Qt.AlignHCenter
                text: sheet.shopName
                textFormat: Text.PlainText
                font.pixelSize: AppTypography.scaled(16)
                font.bold: true
                color: sheet.shades.text
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: sheet.ownerName
                textFormat: Text.PlainText
                font.pixelSize: AppTypography.scaled(13)
                color: sheet.shades.secondaryText
            }
            Label {
                visible: sheet.email.length > 0
                Layout.alignment: Qt.AlignHCenter
                text: sheet.email
                textFormat: Text.PlainText
                font.pixelSize: AppTypography.scaled(12)
                color: sheet.shades.secondaryText
                opacity: 0.7
            }

            Rectangle { Layout.fillWidth: true; Layout.topMargin: 10; height: 1; color: sheet.shades.divider }
            SheetRow {
                objectName: "profileSettings"
                glyph: "settings"; label: "Settings"; shades: sheet.shades
                onClicked: sheet.go(sheet.model.settingsPath)
            }
            SheetRow {
                glyph: "help_outline"; label: "Help & Support"; shades: sheet.shades
                onClicked: { sheet.close(); sheet.helpRequested() }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: sheet.shades.divider }
            SheetRow {
                objectName: "profileLogout"
                glyph: "logout"; label: "Logout"; shades: sheet.shades; danger: true; chevron: false
                onClicked: { sheet.close(); sheet.logoutRequested() }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                text: "Powered by Quelmo Direvoridav"
                font.pixelSize: AppTypography.scaled(11)
                font.weight: Font.DemiBold
                font.letterSpacing: 0.3
                color: sheet.shades.text
                opacity: 0.5
            }
        }
    }

    component SheetRow: ItemDelegate {
        id: rowItem
        property string glyph: ""
        property string label: ""
        property ShellPalette shades: null
        property bool danger: false
        property bool chevron: true
        Layout.fillWidth: true
        height: 52
        contentItem: RowLayout {
            spacing: 16
            AppIcon { name: rowItem.glyph; color: rowItem.danger ? "#EF4444" : rowItem.shades.secondaryText }
            Label {
                Layout.fillWidth: true
                text: rowItem.label
                color: rowItem.danger ? "#EF4444" : rowItem.shades.text
                font.weight: rowItem.danger ? Font.Medium : Font.Normal
            }
            AppIcon { visible: rowItem.chevron; name: "chevron_right"; color: rowItem.shades.secondaryText }
        }
    }
}
