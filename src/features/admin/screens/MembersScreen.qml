import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.admin
import features.compliance
import core.routing

// "/members": the store's members with the role filter, the invite dialog, and each row's menu
// for the role, the permission editor and the removal.
Page {
    id: screen

    font.family: AppTypography.family
    readonly property MembersScreenModel viewModel: MembersScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool desktop: ResponsiveHelper.isDesktop(width)
    readonly property bool shows: viewModel.resolved && viewModel.canView
    property string chosenId: ""

    background: Rectangle { color: screen.shades.scaffold }

    function openInvite() {
        if (screen.viewModel.requestInvite())
            inviteDialog.open()
    }
    function openRoleChange(memberId) {
        screen.chosenId = memberId
        if (screen.viewModel.requestRoleChange(memberId)) {
            roleDialog.selected = screen.viewModel.roleOf(memberId)
            roleDialog.open()
        }
    }

    header: ToolBar {
        visible: !screen.desktop
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                Layout.fillWidth: true
                text: "Restaurant Members"
                font.pixelSize: AppTypography.scaled(20)
                font.bold: true
                color: screen.shades.text
            }
            Loader { sourceComponent: roleFilter }
            Loader { sourceComponent: addButton }
        }
    }

    Component {
        id: roleFilter
        ComboBox {
            objectName: "memberRoleFilter"
            implicitWidth: 160
            model: screen.viewModel.roleFilterOptions
            currentIndex: screen.viewModel.roleFilterIndex
            onActivated: index => screen.viewModel.roleFilterIndex = index
        }
    }
    Component {
        id: addButton
        ToolButton {
            objectName: "addMemberButton"
            enabled: screen.viewModel.canCreate
            ToolTip.visible: hovered
            ToolTip.text: "Add User"
            contentItem: AppIcon { name: "person_add"; size: 22; color: screen.shades.text; opacity: parent.enabled ? 1 : 0.4 }
            onClicked: screen.openInvite()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.viewModel.status === ScreenModel.Loading)
        running: visible
    }
    Label {
        anchors.centerIn: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        text: screen.viewModel.deniedText
        textFormat: Text.PlainText
    }
    Label {
        objectName: "membersNotice"
        anchors.centerIn: parent
        visible: screen.shows && screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.notice
        textFormat: Text.PlainText
        color: screen.shades.secondaryText
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        visible: screen.shows && (screen.viewModel.status === ScreenModel.Ready || screen.viewModel.status === ScreenModel.Empty
                                  || screen.desktop)

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                // A fixed list: a list made again whenever a right resolves would make its
                // buttons again while the row lays them out.
                model: [
                    { label: "Equipment", path: ComplianceRoutes.equipment, right: "canOpenEquipment" },
                    { label: "Licenses", path: ComplianceRoutes.licenses, right: "canOpenLicenses" },
                    { label: "Complaints", path: ComplianceRoutes.complaints, right: "canOpenComplaints" }
                ]
                delegate: Button {
                    required property var modelData
                    objectName: "shortcut-" + modelData.label
                    text: modelData.label
                    flat: true
                    enabled: screen.viewModel[modelData.right]
                    onClicked: Navigator.push(modelData.path)
                }
            }
            Item { Layout.fillWidth: true }
            Loader { visible: screen.desktop; active: screen.desktop; sourceComponent: roleFilter }
            Loader { visible: screen.desktop; active: screen.desktop; sourceComponent: addButton }
        }

        EmptyState {
            objectName: "membersEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.viewModel.status === ScreenModel.Empty
            icon: "group"
            title: "No members yet"
            message: "Invite people to manage your restaurant"
        }
        Button {
            objectName: "emptyAddUser"
            Layout.alignment: Qt.AlignHCenter
            visible: screen.viewModel.status === ScreenModel.Empty
            enabled: screen.viewModel.canCreate
            text: "Add User"
            highlighted: true
            onClicked: screen.openInvite()
        }

        ListView {
            objectName: "membersList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.viewModel.status === ScreenModel.Ready
            clip: true
            model: screen.viewModel.members
            delegate: ItemDelegate {
                id: row
                required property var record
                width: ListView.view.width
                background: Rectangle {
                    color: screen.shades.card
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: screen.shades.divider }
                }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 20
                        color: Qt.alpha(row.record.roleColor, 0.15)
                        Label {
                            anchors.centerIn: parent
                            text: row.record.initial
                            textFormat: Text.PlainText
                            font.bold: true
                            color: row.record.roleColor
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            spacing: 6
                            Label {
                                Layout.maximumWidth: Math.max(40, row.width - 320)
                                text: row.record.displayName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.bold: true
                                font.strikeout: row.record.disabled
                                color: row.record.disabled ? screen.shades.outline : screen.shades.text
                            }
                            Label {
                                objectName: "roleBadge"
                                text: row.record.badgeText
                                textFormat: Text.PlainText
                                font.pixelSize: AppTypography.scaled(10)
                                font.weight: Font.DemiBold
                                color: row.record.badgeColor
                                leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                                background: Rectangle { radius: 4; color: Qt.alpha(row.record.badgeColor, 0.15) }
                            }
                            Label {
                                objectName: "invitedTag"
                                visible: row.record.invited
                                text: "INVITED"
                                font.pixelSize: AppTypography.scaled(10)
                                font.weight: Font.DemiBold
                                color: "#FF9800"
                                leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                                background: Rectangle { radius: 4; color: Qt.alpha("#FF9800", 0.15) }
                            }
                            Item { Layout.fillWidth: true }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.record.email
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: screen.shades.secondaryText
                        }
                    }
                    Label {
                        objectName: "ownerChip"
                        visible: row.record.isOwner
                        text: "Owner"
                        font.pixelSize: AppTypography.scaled(11)
                        leftPadding: 8; rightPadding: 8; topPadding: 3; bottomPadding: 3
                        background: Rectangle { radius: 10; color: Qt.alpha("#FF8F00", 0.15) }
                    }
                    ToolButton {
                        objectName: "memberMenuButton"
                        visible: !row.record.isOwner
                        contentItem: AppIcon { name: "more_vert"; size: 20; color: screen.shades.text }
                        onClicked: {
                            screen.chosenId = row.record.id
                            rowMenu.entries = screen.viewModel.menuEntries(row.record.id)
                            rowMenu.popup()
                        }
                    }
                }
            }
        }
    }

    Menu {
        id: rowMenu
        property var entries: []
        Repeater {
            model: rowMenu.entries
            delegate: MenuItem {
                required property string modelData
                text: modelData
                Material.foreground: modelData === "Remove" ? Material.color(Material.Red) : undefined
                onTriggered: {
                    if (modelData === "Change Role") {
                        screen.openRoleChange(screen.chosenId)
                    } else if (modelData === "Permissions") {
                        Navigator.push(AdminRoutes.memberPermissions, screen.viewModel.editorArgument(screen.chosenId))
                    } else if (screen.viewModel.requestRemove(screen.chosenId)) {
                        removeDialog.open()
                    }
                }
            }
        }
    }

    // The popups over the window do not inherit the app's accent: each names it.
    AppDialog {
        id: inviteDialog
        Material.accent: AppColors.primary
        objectName: "inviteDialog"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        width: Math.min(screen.width - 32, 400)
        onOpened: {
            email.text = ""; displayName.text = ""; password.text = ""; confirm.text = ""; role.text = ""
            email.forceActiveFocus()
        }
        header: RowLayout {
            spacing: 12
            Rectangle {
                Layout.leftMargin: 24
                Layout.topMargin: 20
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Qt.alpha(Material.primary, 0.15)
                AppIcon { anchors.centerIn: parent; name: "person_add"; size: 22; color: Material.primary }
            }
            ColumnLayout {
                Layout.topMargin: 20
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Add New User"; font.pixelSize: AppTypography.scaled(18); font.bold: true }
                Label {
                    objectName: "inviteSubtitle"
                    text: screen.viewModel.inviteSubtitle
                    color: screen.shades.secondaryText
                    font.pixelSize: AppTypography.scaled(12)
                }
            }
        }
        contentItem: ColumnLayout {
            spacing: 8
            TextField {
                id: email
                objectName: "inviteEmail"
                Layout.fillWidth: true
                placeholderText: "Email Address"
                inputMethodHints: Qt.ImhEmailCharactersOnly
            }
            TextField {
                id: displayName
                objectName: "inviteName"
                Layout.fillWidth: true
                placeholderText: "Display Name"
            }
            RowLayout {
                objectName: "invitePasswords"
                visible: !screen.viewModel.demo
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    id: password
                    objectName: "invitePassword"
                    property bool shown: false
                    Layout.fillWidth: true
                    placeholderText: "Password"
                    echoMode: shown ? TextInput.Normal : TextInput.Password
                    rightPadding: 36
                    ToolButton {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: AppIcon { name: password.shown ? "visibility_off" : "visibility"; size: 18 }
                        onClicked: password.shown = !password.shown
                    }
                }
                TextField {
                    id: confirm
                    objectName: "inviteConfirm"
                    property bool shown: false
                    Layout.fillWidth: true
                    placeholderText: "Confirm"
                    echoMode: shown ? TextInput.Normal : TextInput.Password
                    rightPadding: 36
                    ToolButton {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: AppIcon { name: confirm.shown ? "visibility_off" : "visibility"; size: 18 }
                        onClicked: confirm.shown = !confirm.shown
                    }
                }
            }
            TextField {
                id: role
                objectName: "inviteRole"
                Layout.fillWidth: true
                placeholderText: "Role"
                ToolTip.visible: activeFocus && text.length === 0
                ToolTip.text: "e.g. Chef, Receptionist, Cashier…"
            }
            Label {
                text: "e.g. Chef, Receptionist, Cashier…"
                color: screen.shades.secondaryText
                font.pixelSize: AppTypography.scaled(11)
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: inviteDialog.close() }
            ActionButton {
                objectName: "inviteCreate"
                writer: screen.viewModel
                write: "invite"
                dialog: inviteDialog
                text: "Create User"
                highlighted: true
                onClicked: {
                    inviteDialog.close()
                    screen.viewModel.invite(email.text, displayName.text, password.text, confirm.text, role.text)
                }
            }
        }
    }

    AppDialog {
        id: roleDialog
        Material.accent: AppColors.primary
        objectName: "changeRoleDialog"
        property string selected: ""
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        width: Math.min(screen.width - 32, 420)
        title: screen.viewModel.changeRoleTitle(screen.chosenId)
        contentItem: ColumnLayout {
            spacing: 0
            Repeater {
                model: screen.viewModel.roleChoices()
                delegate: RadioDelegate {
                    id: choice
                    required property var modelData
                    Layout.fillWidth: true
                    // With a text the style puts the indicator at the end; the two lines keep
                    // clear of it.
                    text: modelData.label
                    checked: roleDialog.selected === modelData.role
                    onClicked: roleDialog.selected = modelData.role
                    contentItem: ColumnLayout {
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            Layout.rightMargin: choice.indicator.width + choice.spacing
                            text: choice.modelData.label
                            elide: Text.ElideRight
                            font.bold: true
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.rightMargin: choice.indicator.width + choice.spacing
                            text: choice.modelData.description
                            elide: Text.ElideRight
                            color: screen.shades.secondaryText
                            font.pixelSize: AppTypography.scaled(12)
                        }
                    }
                }
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: roleDialog.close() }
            ActionButton {
                objectName: "changeRoleSave"
                writer: screen.viewModel
                write: "changeRole"
                dialog: roleDialog
                text: "Save"
                highlighted: true
                onClicked: {
                    roleDialog.close()
                    screen.viewModel.changeRole(screen.chosenId, roleDialog.selected)
                }
            }
        }
    }

    AppDialog {
        id: removeDialog
        Material.accent: AppColors.primary
        objectName: "removeMemberDialog"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        width: Math.min(screen.width - 32, 400)
        title: "Remove Member?"
        contentItem: Label {
            text: screen.viewModel.removeQuestion(screen.chosenId)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: removeDialog.close() }
            ActionButton {
                objectName: "removeMemberConfirm"
                writer: screen.viewModel
                write: "removeMember"
                dialog: removeDialog
                text: "Remove"
                highlighted: true
                Material.accent: Material.color(Material.Red)
                onClicked: {
                    removeDialog.close()
                    screen.viewModel.removeMember(screen.chosenId)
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
