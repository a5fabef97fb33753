import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.staff
import core.routing

// "/staff": the team list: members with their roles and the PIN staff, narrowed by search and
// role, each card with its shortcuts; staff cards with their menu.
Page {
    id: screen

    font.family: AppTypography.family
    readonly property StaffScreenModel viewModel: StaffScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    property string chosenId: ""

    background: Rectangle { color: screen.shades.scaffold }

    function follow(cardId, member, which) {
        const to = screen.viewModel.shortcut(cardId, member, which)
        if (to["path"] !== undefined)
            Navigator.push(to["path"], to["extra"])
    }
    function askDelete(staffId) {
        if (!screen.viewModel.requestDelete(staffId))
            return
        screen.chosenId = staffId
        deleteDialog.open()
    }

    header: ToolBar {
        visible: screen.viewModel.resolved
        Material.background: screen.shades.card
        ColumnLayout {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            spacing: 0
            Label {
                objectName: "staffTitle"
                text: "Staff Management"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
            Label {
                visible: screen.viewModel.mayView
                text: "Manage your team, attendance, and payouts"
                font.pixelSize: 12
                color: screen.shades.secondaryText
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: running
        running: !screen.viewModel.resolved
                 || (screen.viewModel.mayView && screen.viewModel.status === ScreenModel.Loading)
    }
    PermissionDeniedView {
        objectName: "staffDenied"
        anchors.centerIn: parent
        visible: screen.viewModel.resolved && !screen.viewModel.mayView
        message: screen.viewModel.deniedText
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: screen.viewModel.resolved && screen.viewModel.mayView

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TextField {
                id: search
                objectName: "staffSearch"
                Layout.fillWidth: true
                placeholderText: "Search staff..."
                leftPadding: 40
                text: screen.viewModel.searchText
                onTextEdited: screen.viewModel.searchText = text
                AppIcon { name: "search"; size: 20; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter; color: screen.shades.secondaryText }
            }
            ComboBox {
                objectName: "staffRoleFilter"
                implicitWidth: 180
                model: screen.viewModel.roleChoices
                currentIndex: screen.viewModel.roleIndex
                displayText: currentIndex < 0 ? "All" : currentText
                onActivated: index => screen.viewModel.roleIndex = index
            }
        }

        Label {
            objectName: "staffNotice"
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            visible: screen.viewModel.status === ScreenModel.Failed
            text: screen.viewModel.notice
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
        }
        ColumnLayout {
            objectName: "staffEmpty"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 48
            visible: screen.viewModel.status === ScreenModel.Empty
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "people"; size: 48; color: screen.shades.secondaryText }
            Label { Layout.alignment: Qt.AlignHCenter; text: "No staff members yet"; color: screen.shades.secondaryText }
        }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.viewModel.status === ScreenModel.Ready
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 8

                StaffSectionHeader {
                    Layout.fillWidth: true
                    visible: screen.viewModel.members.count > 0
                    icon: "groups"
                    title: "Team Members"
                    subtitle: "App users with assigned roles"
                    shades: screen.shades
                }
                Repeater {
                    model: screen.viewModel.members
                    delegate: StaffCard {
                        required property var record
                        required property int index
                        objectName: "memberCard" + index
                        Layout.fillWidth: true
                        shades: screen.shades
                        cardId: record.id
                        name: record.name
                        initial: record.initial
                        detail: record.email
                        avatarColor: record.roleColor
                        badge: record.roleLabel.toUpperCase()
                        badgeColor: record.roleColor
                        pending: record.pending
                        struck: record.disabled
                        onShortcut: which => screen.follow(record.id, true, which)
                    }
                }
                Item { implicitHeight: 8; visible: screen.viewModel.members.count > 0 }
                StaffSectionHeader {
                    Layout.fillWidth: true
                    visible: screen.viewModel.staff.count > 0
                    icon: "badge"
                    title: "Staff"
                    subtitle: "POS staff managed locally"
                    shades: screen.shades
                }
                Repeater {
                    model: screen.viewModel.staff
                    delegate: StaffCard {
                        required property var record
                        required property int index
                        objectName: "staffCard" + index
                        Layout.fillWidth: true
                        shades: screen.shades
                        cardId: record.id
                        name: record.name
                        initial: record.initial
                        detail: record.detail
                        inactive: !record.active
                        hasMenu: true
                        mayEdit: screen.viewModel.canUpdate
                        mayDelete: screen.viewModel.canDelete
                        onShortcut: which => screen.follow(record.id, false, which)
                        onPermissions: Navigator.push(StaffRoutes.permissions, screen.viewModel.permissionsExtra(record.id))
                        onToggleActive: screen.viewModel.toggleActive(record.id)
                        onRemove: screen.askDelete(record.id)
                    }
                }
            }
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteStaffDialog"
        title: "Delete Staff"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(400, screen.width - 32)
        contentItem: Label {
            objectName: "deleteQuestion"
            text: screen.viewModel.deleteQuestion(screen.chosenId)
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: deleteDialog.close() }
            Button {
                objectName: "confirmDeleteButton"
                text: "Delete"
                flat: true
                Material.foreground: "#F44336"
                onClicked: {
                    deleteDialog.close()
                    screen.viewModel.confirmDelete(screen.chosenId)
                }
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
