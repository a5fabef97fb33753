import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.admin
import core.routing

// "/permissions": every member with their role and the panels they may view; a tap opens the
// member permission editor, except on the owner's card.
Page {
    id: screen

    font.family: AppTypography.family
    readonly property PermissionsOverviewScreenModel viewModel: PermissionsOverviewScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        Label {
            anchors.fill: parent
            leftPadding: 16
            verticalAlignment: Text.AlignVCenter
            text: "Permissions Overview"
            font.pixelSize: AppTypography.scaled(20)
            font.bold: true
            color: screen.shades.text
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "overviewNotice"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.notice
        textFormat: Text.PlainText
    }
    EmptyState {
        anchors.fill: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        icon: "security"
        title: "No members to manage"
    }

    ListView {
        objectName: "overviewList"
        anchors.fill: parent
        anchors.margins: 12
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 8
        clip: true
        model: screen.viewModel.members
        header: AppCard {
            width: ListView.view.width
            bottomInset: 8
            padding: 12
            RowLayout {
                width: parent.width
                spacing: 8
                AppIcon { name: "info"; size: 18; color: Material.primary }
                Label {
                    Layout.fillWidth: true
                    text: "Tap a member to edit their permissions. V=View, C=Create, U=Update, D=Delete"
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTypography.scaled(12)
                }
            }
        }
        delegate: ItemDelegate {
            id: card
            required property var record
            objectName: "overviewCard-" + record.id
            width: ListView.view.width
            hoverEnabled: !record.isOwner
            background: Rectangle { radius: 12; color: screen.shades.card; border.color: screen.shades.divider }
            onClicked: {
                if (!card.record.isOwner)
                    Navigator.push(AdminRoutes.memberPermissions, screen.viewModel.editorArgument(card.record.id))
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Qt.alpha(card.record.roleColor, 0.15)
                    Label {
                        anchors.centerIn: parent
                        text: card.record.initial
                        textFormat: Text.PlainText
                        font.bold: true
                        color: card.record.roleColor
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: card.record.displayName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.bold: true
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: card.record.email.length > 0
                        text: card.record.email
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: AppTypography.scaled(11)
                        color: screen.shades.secondaryText
                    }
                    RowLayout {
                        spacing: 8
                        Label {
                            text: card.record.roleLabel
                            textFormat: Text.PlainText
                            font.pixelSize: AppTypography.scaled(11)
                            color: card.record.roleColor
                            leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                            background: Rectangle { radius: 4; color: Qt.alpha(card.record.roleColor, 0.12) }
                        }
                        Label {
                            objectName: "modulesText"
                            text: card.record.modulesText
                            font.pixelSize: AppTypography.scaled(11)
                            color: screen.shades.secondaryText
                        }
                    }
                }
                AppIcon {
                    name: card.record.isOwner ? "shield" : "chevron_right"
                    size: 22
                    color: card.record.isOwner ? "#FFB300" : screen.shades.outline
                }
            }
        }
    }
}
