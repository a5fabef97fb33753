import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.routing
import core.widgets
import features.settings

// The General tab: the shop's profile and logo, whether the owner's phone and e-mail are
// verified, the business details, quick theme controls, and help and about.
ColumnLayout {
    id: tab
    objectName: "generalTab"
    property SettingsWebScreenModel workspace: null
    readonly property ShellPalette shades: ShellPalette { dark: tab.Material.theme === Material.Dark }
    readonly property var theme: workspace ? workspace.theme : null
    spacing: 16

    component VerificationRow: RowLayout {
        id: row
        property string icon: ""
        property string label: ""
        property string value: ""
        property bool verified: false
        property bool actionable: false
        signal act()
        Layout.fillWidth: true
        spacing: 12
        AppIcon { name: row.icon; size: 22; color: tab.shades.secondaryText }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { text: row.label; font.pixelSize: 12; color: tab.shades.secondaryText }
            Label { Layout.fillWidth: true; text: row.value; textFormat: Text.PlainText; elide: Text.ElideRight; color: tab.shades.text }
        }
        Button {
            objectName: row.objectName + "Chip"
            flat: true
            enabled: row.actionable
            text: (row.verified ? "✓ Verified" : "✕ Not Verified") + (row.actionable ? "  ›" : "")
            Material.foreground: row.verified ? "#15803D" : "#DC2626"
            onClicked: row.act()
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "storefront"
        title: "Shop Profile"
        FieldLabel { label: "Shop Logo" }
        RowLayout {
            spacing: 12
            Rectangle {
                width: 64
                height: 64
                radius: 10
                clip: true
                color: tab.shades.scaffold
                readonly property bool uploading: tab.workspace && tab.workspace.uploadingLogo
                // 24 px while a logo goes up or away, 20 px while a network logo comes.
                BusyIndicator {
                    objectName: "logoPreviewSpinner"
                    anchors.centerIn: parent
                    width: parent.uploading ? 24 : 20
                    height: width
                    visible: running
                    running: parent.uploading || logoPreview.status === Image.Loading
                }
                ShopLogoWidget {
                    id: logoPreview
                    objectName: "logoPreview"
                    anchors.fill: parent
                    visible: !parent.uploading
                    size: 64
                    logoPath: tab.workspace ? tab.workspace.logoPath : ""
                    logoUrl: tab.workspace ? tab.workspace.logoPreview : ""
                    onStatusChanged: if (status === Image.Error) console.debug("Logo load error: " + logoUrl)
                }
            }
            Button {
                objectName: "logoUpload"
                text: tab.workspace && tab.workspace.uploadingLogo ? tab.workspace.logoUploadStatus : "Upload"
                enabled: !(tab.workspace && tab.workspace.uploadingLogo)
                onClicked: tab.workspace.pickLogo()
            }
            Button {
                objectName: "logoRemove"
                flat: true
                text: "Remove"
                enabled: !(tab.workspace && tab.workspace.uploadingLogo)
                onClicked: tab.workspace.removeLogo()
            }
            Label { text: "500×500px. JPG, PNG or SVG"; font.pixelSize: 12; color: tab.shades.secondaryText }
        }
        SettingsField {
            objectName: "generalShopName"
            label: "Restaurant Name"
            required: true
            value: tab.workspace ? tab.workspace.shopName : ""
            onEdited: text => tab.workspace.shopName = text
        }
        SettingsField {
            objectName: "generalOwnerName"
            label: "Owner Name"
            value: tab.workspace ? tab.workspace.ownerName : ""
            onEdited: text => tab.workspace.ownerName = text
        }
        SettingsField {
            objectName: "generalAddress"
            label: "Shop Address"
            lines: 2
            value: tab.workspace ? tab.workspace.address : ""
            onEdited: text => tab.workspace.address = text
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "verified_user"
        title: "Verification Status"
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon { name: "fingerprint"; size: 22; color: tab.shades.secondaryText }
            Label { text: "UID: "; color: tab.shades.secondaryText }
            TextEdit {
                objectName: "shownUid"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                font.family: "monospace"
                color: tab.shades.text
                text: tab.workspace ? tab.workspace.shownUid : ""
            }
        }
        VerificationRow {
            objectName: "phoneRow"
            icon: "phone"
            label: "Phone Number"
            value: tab.workspace ? tab.workspace.shownPhone : ""
            verified: tab.workspace ? tab.workspace.phoneVerified : false
            actionable: tab.workspace ? tab.workspace.phoneVerifiable : false
            onAct: phoneDialog.open()
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: tab.shades.divider }
        VerificationRow {
            objectName: "emailRow"
            icon: "email"
            label: "Email Address"
            value: tab.workspace ? tab.workspace.shownEmail : ""
            verified: tab.workspace ? tab.workspace.emailVerified : false
            actionable: tab.workspace ? tab.workspace.emailVerifiable : false
            onAct: emailDialog.open()
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "business"
        title: "Business Details"
        SettingsField {
            objectName: "generalGst"
            label: "GST Number"
            hint: "22AAAAA0000A1Z5"
            value: tab.workspace ? tab.workspace.gstNumber : ""
            onEdited: text => tab.workspace.gstNumber = text
        }
        Label { text: "Enter GSTIN to enable tax invoicing."; font.pixelSize: 12; color: tab.shades.secondaryText }
        FieldLabel { label: "Currency" }
        ComboBox {
            objectName: "currency"
            Layout.fillWidth: true
            model: tab.workspace ? tab.workspace.currencies : []
            currentIndex: tab.workspace ? tab.workspace.choiceIndex(tab.workspace.currencies, tab.workspace.currency) : 0
            onActivated: index => tab.workspace.currency = tab.workspace.currencies[index]
        }
        FieldLabel { label: "Timezone" }
        ComboBox {
            objectName: "timezone"
            Layout.fillWidth: true
            model: tab.workspace ? tab.workspace.timezones : []
            currentIndex: tab.workspace ? tab.workspace.choiceIndex(tab.workspace.timezones, tab.workspace.timezone) : 0
            onActivated: index => tab.workspace.timezone = tab.workspace.timezones[index]
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "palette"
        title: "App Branding & Theme"
        FieldLabel { label: "Brand Accent Color" }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: tab.workspace ? tab.workspace.accentSwatches : []
                delegate: Rectangle {
                    required property string modelData
                    readonly property bool chosen: tab.theme !== null && tab.theme.primaryColorHex === modelData
                    objectName: "swatch_" + modelData
                    width: 34
                    height: 34
                    radius: 17
                    color: modelData
                    border.width: chosen ? 3 : 0
                    border.color: "white"
                    AppIcon { anchors.centerIn: parent; visible: parent.chosen; name: "check"; size: 18; color: "white" }
                    MouseArea { anchors.fill: parent; onClicked: tab.workspace.setPrimaryColor(parent.modelData) }
                }
            }
        }
        FieldLabel { label: "Font Family" }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: tab.workspace ? tab.workspace.fontFamilies : []
                delegate: Button {
                    required property string modelData
                    objectName: "font_" + modelData
                    text: modelData
                    checkable: true
                    checked: tab.theme !== null && tab.theme.fontFamily === modelData
                    onClicked: tab.workspace.setFontFamily(modelData)
                }
            }
        }
        FieldLabel { label: "Font Size" }
        RowLayout {
            Layout.fillWidth: true
            Label { text: "Aa"; font.pixelSize: 12; color: tab.shades.text }
            Slider {
                objectName: "fontSize"
                Layout.fillWidth: true
                from: 0.85
                to: 1.15
                stepSize: 0.15
                snapMode: Slider.SnapAlways
                value: tab.theme !== null ? tab.theme.fontSizeScale : 1
                Material.accent: AppColors.primary
                onMoved: tab.workspace.setFontSizeScale(value)
            }
            Label { text: "Aa"; font.pixelSize: 20; color: tab.shades.text }
        }
        Label {
            objectName: "fontSizeWord"
            text: tab.workspace ? tab.workspace.fontSizeWord(tab.theme !== null ? tab.theme.fontSizeScale : 1) : ""
            color: tab.shades.secondaryText
            font.pixelSize: 12
        }
        // The full theme page, with the system and dark switches and a preview.
        Button {
            objectName: "openThemeSettings"
            text: "Theme Settings"
            flat: true
            icon.source: ""
            Material.foreground: AppColors.primary
            onClicked: Navigator.go(SettingsRoutes.theme)
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: tab.shades.divider }
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Use System Theme"; color: tab.shades.text }
                Label { text: "Match your device settings"; font.pixelSize: 12; color: tab.shades.secondaryText }
            }
            AppSwitch {
                objectName: "useSystemTheme"
                checked: tab.theme !== null && tab.theme.useSystemTheme
                onToggled: tab.workspace.setUseSystemTheme(checked)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: tab.theme !== null && !tab.theme.useSystemTheme
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Dark Mode"; color: tab.shades.text }
                Label { text: "Enable dark appearance"; font.pixelSize: 12; color: tab.shades.secondaryText }
            }
            AppSwitch {
                objectName: "darkMode"
                checked: tab.theme !== null && tab.theme.useDarkMode
                onToggled: tab.workspace.setDarkMode(checked)
            }
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "support_agent"
        title: "Quick Actions & Support"
        component ActionRow: ItemDelegate {
            id: actionRow
            property string title: ""
            property string subtitle: ""
            property string glyph: ""
            Layout.fillWidth: true
            contentItem: RowLayout {
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: actionRow.title; color: tab.shades.text }
                    Label { text: actionRow.subtitle; font.pixelSize: 12; color: tab.shades.secondaryText }
                }
                AppIcon { name: actionRow.glyph; size: 22; color: tab.shades.secondaryText }
            }
        }
        // "Backup Data" is the Account tab's export.
        ActionRow {
            objectName: "backupData"
            title: "Backup Data"
            subtitle: "Download a local copy of your shop data"
            glyph: "download"
            onClicked: tab.workspace.exportData()
        }
        ActionRow {
            objectName: "resetSettings"
            title: "Reset Settings"
            subtitle: "Restore default configuration"
            glyph: "refresh"
        }
        ActionRow {
            objectName: "helpCenter"
            title: "Help Center"
            subtitle: "Get support and contact us"
            glyph: "help"
            onClicked: helpDialog.open()
        }
        ActionRow {
            objectName: "about"
            title: "About"
            subtitle: tab.workspace ? tab.workspace.versionLine : ""
            glyph: "info"
            onClicked: aboutDialog.open()
        }
    }

    AppDialog {
        id: aboutDialog
        objectName: "aboutDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "About Quelmo Direvoridav"
        ColumnLayout {
            spacing: 8
            Label { text: "Quelmo Direvoridav"; font.pixelSize: 22; font.bold: true }
            Label { text: tab.workspace ? tab.workspace.versionLine : "" }
            Label { text: "Restaurant billing and management" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Close"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
    }
    AppDialog {
        id: helpDialog
        objectName: "helpDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Help Center"
        ColumnLayout {
            spacing: 8
            Label { textFormat: Text.PlainText; text: "📧 Email: " + (tab.workspace ? tab.workspace.supportEmail : "") }
            Label { textFormat: Text.PlainText; text: "📞 Phone: " + (tab.workspace ? tab.workspace.supportPhone : "") }
            Label { text: "🕐 Mon-Sat: 9am - 6pm IST" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Close"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
    }
    EmailVerificationDialog { id: emailDialog }
    PhoneVerificationDialog { id: phoneDialog }
}
