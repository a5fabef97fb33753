import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.settings

// The Account tab: the owner's own profile and picture, their referral code, the export of all
// their data, and deleting the account.
ColumnLayout {
    id: tab
    objectName: "accountTab"
    property SettingsWebScreenModel workspace: null
    readonly property ShellPalette shades: ShellPalette { dark: tab.Material.theme === Material.Dark }
    spacing: 16

    SectionCard {
        Layout.fillWidth: true
        icon: "person"
        title: "User Profile"
        RowLayout {
            spacing: 16
            Rectangle {
                id: avatar
                objectName: "profileAvatar"
                readonly property bool busy: tab.workspace !== null && tab.workspace.uploadingProfileImage
                readonly property string path: tab.workspace ? tab.workspace.profileImagePath : ""
                width: 80
                height: 80
                radius: 40
                clip: true
                color: tab.shades.scaffold
                BusyIndicator { anchors.centerIn: parent; visible: running; running: avatar.busy }
                AppIcon {
                    anchors.centerIn: parent
                    visible: !avatar.busy && !avatar.path.startsWith("http")
                    name: "person"
                    size: 40
                    color: tab.shades.secondaryText
                }
                Image {
                    anchors.fill: parent
                    visible: !avatar.busy && avatar.path.startsWith("http")
                    source: visible ? avatar.path : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                Rectangle {
                    visible: !avatar.busy
                    width: 24
                    height: 24
                    radius: 12
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    color: AppColors.primary
                    AppIcon { anchors.centerIn: parent; name: "photo_camera"; size: 14; color: "white" }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !avatar.busy
                    onClicked: tab.workspace.pickProfileImage()
                }
            }
            ColumnLayout {
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    text: tab.workspace ? tab.workspace.ownProfileName : "User"
                    font.bold: true
                    font.pixelSize: 18
                    color: tab.shades.text
                }
                Label { text: "Owner"; color: tab.shades.secondaryText }
            }
        }
        SettingsField {
            objectName: "accountName"
            label: "Full Name"
            value: tab.workspace ? tab.workspace.ownerName : ""
            onEdited: text => tab.workspace.ownerName = text
        }
        SettingsField {
            objectName: "accountEmail"
            label: "Email Address"
            editable: false
            value: tab.workspace ? tab.workspace.email : ""
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "card_giftcard"
        title: "Invite Shop Owners"
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "Share your referral code with fellow shop owners."
            color: tab.shades.secondaryText
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: codeColumn.implicitHeight + 32
            radius: 12
            color: tab.shades.scaffold
            border.color: tab.shades.divider
            ColumnLayout {
                id: codeColumn
                anchors.centerIn: parent
                spacing: 6
                Label {
                    objectName: "referralCode"
                    Layout.alignment: Qt.AlignHCenter
                    textFormat: Text.PlainText
                    text: tab.workspace && tab.workspace.referralCode !== "" ? tab.workspace.referralCode : "..."
                    font.pixelSize: 28
                    font.bold: true
                    font.letterSpacing: 6
                    color: tab.shades.text
                }
                Label {
                    objectName: "referralCount"
                    Layout.alignment: Qt.AlignHCenter
                    text: (tab.workspace ? tab.workspace.referralCount : 0) + " referred"
                    color: AppColors.primary
                }
            }
        }
        Button {
            objectName: "shareReferral"
            Layout.fillWidth: true
            highlighted: true
            enabled: tab.workspace !== null && tab.workspace.referralCode !== ""
            onClicked: tab.workspace.shareReferral()
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                AppIcon { name: "share"; size: 18; color: "white" }
                Label { text: "Share Invite Link"; color: "white" }
                Item { Layout.fillWidth: true }
            }
        }
        Button {
            objectName: "haveReferralCode"
            Layout.fillWidth: true
            flat: true
            onClicked: { redeemField.text = ""; redeemDialog.open() }
            background: Rectangle { radius: 4; color: "transparent"; border.color: AppColors.primary }
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                AppIcon { name: "redeem"; size: 18; color: AppColors.primary }
                Label { text: "Have a Referral Code?"; color: AppColors.primary }
                Item { Layout.fillWidth: true }
            }
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "privacy_tip"
        title: "Privacy & Data"
        ItemDelegate {
            objectName: "exportData"
            Layout.fillWidth: true
            onClicked: tab.workspace.exportData()
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "download"; size: 22; color: tab.shades.text }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "Export My Data"; color: tab.shades.text }
                    Label { text: "Download all your data as JSON"; font.pixelSize: 12; color: tab.shades.secondaryText }
                }
                AppIcon { name: "chevron_right"; size: 22; color: tab.shades.secondaryText }
            }
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "warning"
        accent: "#DC2626"
        title: "Danger Zone"
        ItemDelegate {
            objectName: "deleteAccount"
            Layout.fillWidth: true
            onClicked: firstConfirm.open()
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "delete"; size: 22; color: "#DC2626" }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "Delete Account"; color: "#DC2626" }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: "Permanently delete your account and all data. This cannot be undone."
                        font.pixelSize: 12
                        color: tab.shades.secondaryText
                    }
                }
                AppIcon { name: "chevron_right"; size: 22; color: "#DC2626" }
            }
        }
    }

    AppDialog {
        id: redeemDialog
        objectName: "redeemDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Enter Referral Code"
        onOpened: redeemField.forceActiveFocus()
        TextField {
            id: redeemField
            objectName: "redeemCode"
            width: 300
            placeholderText: "e.g. ABCD1234"
            maximumLength: 8
            inputMethodHints: Qt.ImhUppercaseOnly
            font.capitalization: Font.AllUppercase
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "applyReferral"; text: "Apply"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: tab.workspace.redeemReferral(redeemField.text)
    }
    AppDialog {
        id: firstConfirm
        objectName: "deleteFirstDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Delete Account?"
        ColumnLayout {
            spacing: 8
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "warning"; size: 48; color: "#DC2626" }
            Label {
                text: "This will permanently delete:\n\n• Your account and profile\n• All products, bills, and inventory\n"
                      + "• All settings and preferences\n• Khata (credit) records\n\nThis action cannot be undone."
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "deleteEverything"
                text: "Delete Everything"
                Material.background: "#DC2626"
                Material.foreground: "white"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: { typed.text = ""; secondConfirm.open() }
    }
    AppDialog {
        id: secondConfirm
        objectName: "deleteSecondDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Type DELETE to confirm"
        onOpened: typed.forceActiveFocus()
        TextField {
            id: typed
            objectName: "deleteTyped"
            width: 300
            placeholderText: "Type DELETE here"
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "confirmDelete"
                text: "Confirm Delete"
                Material.background: "#DC2626"
                Material.foreground: "white"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: tab.workspace.deleteAccount(typed.text)
    }
}
