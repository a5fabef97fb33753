import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.offers

// The reward rules as stored when the form was made; "Save reward rules" sends them all,
// "Link to shared program" makes this store a branch of another store's programme.
Flickable {
    id: form

    objectName: "loyaltySettingsForm"
    readonly property LoyaltySettingsFormModel viewModel: LoyaltySettingsFormModel { id: vm }
    readonly property ShellPalette shades: ShellPalette { dark: form.Material.theme === Material.Dark }
    // The update right on "/coupons".
    property bool editable: false
    property alias messenger: vm.messenger
    readonly property bool unlocked: editable && !vm.saving
    readonly property var numberFields: [
        { key: "spendPerPoint", label: "Spend amount to earn 1 point" },
        { key: "pointValue", label: "Discount amount per redeemed point" },
        { key: "minimumRedeemPoints", label: "Minimum points per redemption" },
        { key: "maximumRedeemPercent", label: "Maximum bill percentage payable with points (1-100)" },
        { key: "expiryDays", label: "Points inactivity expiry in days (0 = never)" },
        { key: "referralPoints", label: "Referrer bonus points (0 = disabled)" },
        { key: "referralMinimumSpend", label: "Minimum first paid bill spend for referral bonus" }
    ]

    function texts() {
        const all = { tiers: tiersField.text }
        for (let i = 0; i < numbers.count; ++i) {
            const field = numbers.itemAt(i) as SettingsNumber
            all[field.key] = field.text
        }
        return all
    }

    contentHeight: fields.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component Note: Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: form.shades.secondaryText
    }

    ColumnLayout {
        id: fields
        x: 16
        y: 16
        width: form.width - 32
        spacing: 10

        Note {
            text: "Rewards are disabled by default. Values below are editable suggestions, not active business rules.\nCredit bills earn after full allocated collection. Redemption is online-only. Points expire after the configured number of days without a new points award (0 = never). Changing settings affects future transactions only."
        }
        AppSwitch {
            id: enabledSwitch
            objectName: "settingsEnabled"
            text: "Enable loyalty program"
            checked: vm.startEnabled
            enabled: form.unlocked
        }
        Repeater {
            id: numbers
            model: form.numberFields
            delegate: SettingsNumber {}
        }
        AppSwitch {
            id: stackingSwitch
            objectName: "settingsStacking"
            text: "Allow one offer plus points on the same bill"
            checked: vm.startStacking
            enabled: form.unlocked
        }
        Label { text: "Tiers: name, minimum lifetime spend, earning multiplier"; color: form.shades.secondaryText }
        TextArea {
            id: tiersField
            objectName: "settingsTiers"
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            text: vm.started ? vm.startText("tiers") : ""
            enabled: form.unlocked
            wrapMode: TextEdit.NoWrap
        }
        Note { text: "One tier per line. Example: Gold,10000,2. Empty = Member tier only." }
        Note {
            text: "Referrals: enter an existing customer referral ID when enrolling a new customer. The referrer earns once on the new customer's first qualifying paid visit. Self-referrals are rejected."
        }
        Note {
            text: "Shared branch loyalty: the common owner can link branches to one main restaurant before customer enrollment. Matching phone numbers then share points, lifetime spend and tiers. Offers and Khata remain branch-specific."
        }
        Label { text: "Main program restaurant ID"; font.pixelSize: 12; color: form.shades.secondaryText }
        TextField {
            id: programField
            objectName: "settingsProgram"
            Layout.fillWidth: true
            text: vm.startProgram
            readOnly: vm.linked
            enabled: form.unlocked && !vm.linked
        }
        ActionButton {
            objectName: "settingsLink"
            visible: !vm.linked
            text: "Link to shared program"
            writer: vm
            write: "linkBranch"
            allowed: form.unlocked
            onClicked: vm.link(programField.text)
        }
        Label {
            objectName: "settingsError"
            Layout.fillWidth: true
            visible: vm.formError.length > 0
            text: vm.formError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Material.color(Material.Red)
        }
        ActionButton {
            objectName: "settingsSave"
            highlighted: true
            text: vm.saving ? "Saving..." : "Save reward rules"
            writer: vm
            write: "saveRewardRules"
            allowed: form.unlocked
            onClicked: vm.saveRules(form.texts(), enabledSwitch.checked, stackingSwitch.checked)
        }
    }

    component SettingsNumber: ColumnLayout {
        required property var modelData
        readonly property string key: modelData.key
        readonly property alias text: field.text
        Layout.fillWidth: true
        spacing: 0
        Label { text: modelData.label; font.pixelSize: 12; color: form.shades.secondaryText }
        TextField {
            id: field
            objectName: "settings/" + key
            Layout.fillWidth: true
            text: vm.started ? vm.startText(key) : ""
            enabled: form.unlocked
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
    }
}
