import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.settings

// The Billing tab: the invoice's header, GST (its switch writes at once), the footer and the
// store's UPI id with its payment code.
ColumnLayout {
    id: tab
    objectName: "billingTab"
    property SettingsWebScreenModel workspace: null
    readonly property ShellPalette shades: ShellPalette { dark: tab.Material.theme === Material.Dark }
    spacing: 16

    SectionCard {
        Layout.fillWidth: true
        icon: "receipt"
        title: "Invoice Header"
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Rectangle {
                width: 72
                height: 72
                radius: 10
                color: tab.shades.scaffold
                border.color: tab.shades.divider
                ColumnLayout {
                    anchors.centerIn: parent
                    spacing: 2
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "photo_camera"; size: 22; color: tab.shades.secondaryText }
                    Label { Layout.alignment: Qt.AlignHCenter; text: "Logo"; font.pixelSize: 11; color: tab.shades.secondaryText }
                }
            }
            SettingsField {
                objectName: "billingShopName"
                label: "Restaurant Name"
                value: tab.workspace ? tab.workspace.shopName : ""
                onEdited: text => tab.workspace.shopName = text
            }
        }
        SettingsField {
            objectName: "invoiceTitle"
            label: "Invoice Title"
            value: "Tax Invoice"
        }
        SettingsField {
            objectName: "billingAddress"
            label: "Address Line 1"
            value: tab.workspace ? tab.workspace.address : ""
            onEdited: text => tab.workspace.address = text
        }
        SettingsField {
            objectName: "billingContact"
            label: "Contact Number"
            value: tab.workspace ? tab.workspace.contactNumber : ""
            inputMethodHints: Qt.ImhDialableCharactersOnly
            onEdited: text => tab.workspace.contactNumber = text
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "percent"
        title: "Tax Settings"
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: gstRow.implicitHeight + 24
            radius: 8
            color: AppColors.primaryBg
            RowLayout {
                id: gstRow
                anchors.fill: parent
                anchors.margins: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "Enable GST Billing"; font.weight: Font.DemiBold; color: tab.shades.text }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: "Automatically calculate CGST/SGST based on rates."
                        color: tab.shades.secondaryText
                        font.pixelSize: 12
                    }
                }
                AppSwitch {
                    objectName: "gstSwitch"
                    checked: tab.workspace ? tab.workspace.gstEnabled : true
                    Material.accent: AppColors.primary
                    // The switch follows the profile: it moves when the profile carries the change.
                    onToggled: {
                        const wanted = checked
                        checked = Qt.binding(() => tab.workspace ? tab.workspace.gstEnabled : true)
                        tab.workspace.setGstEnabled(wanted)
                    }
                }
            }
        }
        SettingsField {
            objectName: "billingGstin"
            label: "GSTIN"
            hint: "22AAAAA0000A1Z5"
            value: tab.workspace ? tab.workspace.gstNumber : ""
            onEdited: text => tab.workspace.gstNumber = text
        }
        FieldLabel { label: "GST Rate" }
        ComboBox {
            objectName: "gstRate"
            Layout.fillWidth: true
            model: tab.workspace ? tab.workspace.taxRateChoices : []
            currentIndex: tab.workspace ? tab.workspace.taxRateIndex : 1
            Material.accent: AppColors.primary
            onActivated: index => tab.workspace.chooseTaxRate(index)
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "description"
        title: "Terms & Conditions"
        SettingsField {
            objectName: "billingFooter"
            label: "Footer Text"
            hint: "Enter terms and conditions..."
            lines: 4
            value: tab.workspace ? tab.workspace.footer : ""
            onEdited: text => tab.workspace.footer = text
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "This text will appear at the bottom of every printed invoice."
            color: tab.shades.secondaryText
            font.pixelSize: 12
        }
    }

    SectionCard {
        Layout.fillWidth: true
        icon: "payment"
        title: "Digital Payment Setup"
        RowLayout {
            spacing: 8
            Label { text: "UPI QR Code"; font.weight: Font.DemiBold; color: tab.shades.text }
            Rectangle {
                objectName: "upiActive"
                visible: tab.workspace ? tab.workspace.upiActive : false
                radius: 4
                color: "#DCFCE7"
                implicitWidth: activeText.implicitWidth + 12
                implicitHeight: activeText.implicitHeight + 4
                Label { id: activeText; anchors.centerIn: parent; text: "ACTIVE"; color: "#15803D"; font.pixelSize: 11; font.bold: true }
            }
        }
        SettingsField {
            objectName: "billingUpi"
            label: "UPI ID"
            hint: "yourname@upi"
            value: tab.workspace ? tab.workspace.upiId : ""
            onEdited: text => tab.workspace.upiId = text
        }
        Rectangle {
            visible: tab.workspace ? tab.workspace.upiActive : false
            Layout.alignment: Qt.AlignHCenter
            width: 196
            height: 196
            color: "white"
            radius: 8
            QrCodeItem {
                objectName: "upiQr"
                anchors.centerIn: parent
                width: 180
                height: 180
                text: tab.workspace ? tab.workspace.upiQrData : ""
            }
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "Enter your UPI ID and click Save. The QR code will be shown on invoices."
            color: tab.shades.secondaryText
            font.pixelSize: 12
        }
    }
}
