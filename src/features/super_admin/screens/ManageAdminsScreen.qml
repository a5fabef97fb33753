import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.super_admin

// "/super-admin/manage-admins": the operator list; the primary owner adds and removes.
Page {
    id: screen
    font.capitalization: Font.MixedCase

    readonly property ManageAdminsScreenModel viewModel: ManageAdminsScreenModel {}
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool desktop: ResponsiveHelper.isDesktop(windowWidth)
    property string removing: ""

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "menuButton"
                visible: !screen.desktop
                Accessible.name: "Menu"
                contentItem: AppIcon { name: "menu"; color: Material.foreground }
                onClicked: AdminShellScaffoldKey.openDrawer()
            }
            Label { Layout.fillWidth: true; Layout.leftMargin: screen.desktop ? 16 : 0; text: "Manage Admins"; font.pixelSize: 20 }
            ToolButton {
                objectName: "refreshButton"
                Accessible.name: "Refresh"
                contentItem: AppIcon { name: "refresh"; color: Material.foreground }
                onClicked: screen.viewModel.refresh()
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "error"; size: 48; color: "#DC2626" }
        Label { textFormat: Text.PlainText; text: screen.viewModel.errorText }
        Button { Layout.alignment: Qt.AlignHCenter; text: "Retry"; onClicked: screen.viewModel.refresh() }
    }

    ListView {
        objectName: "adminList"
        anchors.fill: parent
        anchors.margins: 16
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 8
        clip: true
        model: screen.viewModel.entries
        header: ColumnLayout {
            width: ListView.view ? ListView.view.width : 0
            spacing: 8
            AppCard {
                Layout.fillWidth: true
                RowLayout {
                    width: parent.width
                    AppIcon { name: "info"; size: 20; color: "#2563EB" }
                    Label { objectName: "adminNotice"; Layout.fillWidth: true; wrapMode: Text.Wrap; text: screen.viewModel.notice }
                }
            }
            Label { objectName: "adminCount"; text: screen.viewModel.countText; font.bold: true; bottomPadding: 8 }
        }
        delegate: AppCard {
            id: entry
            required property var modelData
            objectName: "adminCard"
            width: ListView.view.width
            RowLayout {
                width: parent.width
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: entry.modelData.badge === "Owner" ? "#4F46E5" : "#E0E0E0"
                    AppIcon {
                        anchors.centerIn: parent
                        name: entry.modelData.badge === "Owner" ? "shield" : "admin_panel_settings"
                        size: 22
                        color: entry.modelData.badge === "Owner" ? "white" : "#616161"
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        objectName: "adminEmail"
                        Layout.fillWidth: true
                        text: entry.modelData.email
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    Label { text: entry.modelData.subtitle; font.pixelSize: 12; color: "#757575" }
                }
                Label {
                    objectName: "adminBadge"
                    visible: entry.modelData.badge.length > 0
                    text: (entry.modelData.badge === "Owner" ? "🔒 " : "") + entry.modelData.badge
                    padding: 6
                    background: Rectangle { radius: 8; color: "#EEF2FF" }
                }
                ToolButton {
                    objectName: "removeAdmin"
                    visible: entry.modelData.removable
                    Accessible.name: "Remove"
                    contentItem: AppIcon { name: "remove_circle_outline"; color: "#DC2626" }
                    onClicked: { screen.removing = entry.modelData.email; removeDialog.open() }
                }
            }
        }
    }

    RoundButton {
        objectName: "addAdminButton"
        visible: screen.viewModel.isPrimaryOwner && screen.viewModel.status === ScreenModel.Ready
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        text: "Add Admin"
        radius: 16
        onClicked: { emailField.text = ""; addError.text = ""; addDialog.open() }
    }

    AppDialog {
        id: addDialog
        objectName: "addAdminDialog"
        font.capitalization: Font.MixedCase
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Add Admin"
        width: Math.min(parent ? parent.width - 48 : 400, 420)
        ColumnLayout {
            anchors.fill: parent
            TextField {
                id: emailField
                objectName: "adminEmailField"
                Layout.fillWidth: true
                placeholderText: "Email Address (operator@quelmo.in)"
                inputMethodHints: Qt.ImhEmailCharactersOnly
            }
            Label { id: addError; objectName: "adminEmailError"; color: "#DC2626"; visible: text.length > 0 }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "confirmAddAdmin"
                text: "Add"
                onClicked: {
                    addError.text = screen.viewModel.validate(emailField.text)
                    if (addError.text.length > 0)
                        return
                    addDialog.close()
                    screen.viewModel.add(emailField.text)
                }
            }
        }
    }

    AppDialog {
        id: removeDialog
        objectName: "removeAdminDialog"
        font.capitalization: Font.MixedCase
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Remove Admin?"
        width: Math.min(parent ? parent.width - 48 : 400, 420)
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: "Are you sure you want to remove admin access for:\n\n" + screen.removing
                  + "\n\nThey will no longer be able to access the Super Admin panel."
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "confirmRemoveAdmin"
                text: "Remove"
                palette.buttonText: "#DC2626"
                onClicked: { removeDialog.close(); screen.viewModel.remove(screen.removing) }
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
        z: 10
    }
}
