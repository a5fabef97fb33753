import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.auth
import l10n

// The owner's first set-up on the bridge page: the phone verified in the web app's phone page,
// then the shop's details. The typed text survives as a draft until set-up succeeds.
AuthLayout {
    id: screen
    objectName: "shopSetupScreen"

    readonly property ShopSetupScreenModel viewModel: ShopSetupScreenModel {
        onCompleted: screen.completed()
    }
    readonly property real buttonHeight: ResponsiveHelper.buttonHeight(width)
    signal completed()
    signal message(string text, int tone, int durationMs)

    // Only an account being set up comes here: greeted by the brand, not with "Welcome Back!".
    showBrandLogo: true
    title: viewModel.phoneVerified ? "Set Up Your Restaurant" : "Verify Your Phone"
    subtitle: viewModel.phoneVerified ? "Enter your restaurant details to get started"
                                      : "Verify the phone number for your account"
    backAction: function() { screen.viewModel.back() }

    Connections {
        target: screen.viewModel
        function onMessage(text, tone, durationMs) { screen.message(text, tone, durationMs) }
    }

    component FieldLabel: Label { color: "#64748B"; font.pixelSize: AppTypography.scaled(13) }
    component FieldError: Label {
        visible: text.length > 0
        color: "#EF4444"
        font.pixelSize: AppTypography.scaled(12)
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
    }

    ColumnLayout {
        width: parent.width
        spacing: 12

        AppCard {
            objectName: "profileCard"
            padding: 0
            visible: screen.viewModel.hasProfile
            Layout.fillWidth: true
            implicitHeight: 72
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Rectangle {
                    width: 48; height: 48; radius: 24
                    color: "#D1FAE5"
                    clip: true
                    Image {
                        anchors.fill: parent
                        visible: screen.viewModel.profilePhoto.length > 0
                        source: screen.viewModel.profilePhoto
                        fillMode: Image.PreserveAspectCrop
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: screen.viewModel.profilePhoto.length === 0
                        text: "👤"; font.pixelSize: 22
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "profileName"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        font.bold: true
                        text: screen.viewModel.profileName
                    }
                    Label {
                        visible: screen.viewModel.profileEmail.length > 0
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        color: "#64748B"
                        text: screen.viewModel.profileEmail
                    }
                }
                Rectangle {
                    visible: screen.viewModel.profileEmailVerified
                    implicitWidth: verifiedText.implicitWidth + 16
                    implicitHeight: 26
                    radius: 13
                    color: "#DCFCE7"
                    Label { id: verifiedText; anchors.centerIn: parent; text: "✓ Verified"; color: "#15803D"; font.pixelSize: AppTypography.scaled(12) }
                }
            }
        }

        FieldLabel { visible: screen.viewModel.phoneVerified; text: Localization.l10n.shopName }
        TextField {
            objectName: "setupShopNameField"
            visible: screen.viewModel.phoneVerified
            Layout.fillWidth: true
            placeholderText: "Enter your restaurant name"
            inputMethodHints: Qt.ImhNoPredictiveText
            text: screen.viewModel.shopName
            onTextChanged: if (text !== screen.viewModel.shopName) screen.viewModel.shopName = text
        }
        FieldError { visible: screen.viewModel.phoneVerified && text.length > 0; text: screen.viewModel.shopNameError }

        FieldLabel { visible: screen.viewModel.phoneVerified; text: Localization.l10n.ownerName }
        TextField {
            objectName: "setupOwnerNameField"
            visible: screen.viewModel.phoneVerified
            Layout.fillWidth: true
            placeholderText: "Enter your name"
            text: screen.viewModel.ownerName
            onTextChanged: if (text !== screen.viewModel.ownerName) screen.viewModel.ownerName = text
        }
        FieldError { visible: screen.viewModel.phoneVerified && text.length > 0; text: screen.viewModel.ownerNameError }

        FieldLabel { text: "Phone Number" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextField {
                objectName: "setupPhoneField"
                Layout.fillWidth: true
                placeholderText: "10-digit number"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                maximumLength: 10
                readOnly: screen.viewModel.phoneVerified
                leftPadding: 44
                rightPadding: screen.viewModel.phoneVerified ? 36 : 12
                text: screen.viewModel.phone
                onTextChanged: if (text !== screen.viewModel.phone) screen.viewModel.phone = text
                Label { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "+91 "; color: "#64748B" }
                Label {
                    visible: screen.viewModel.phoneVerified
                    anchors.right: parent.right; anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "✓"; color: "#16A34A"; font.bold: true
                }
            }
            LabelButton {
                objectName: "verifyInBrowserButton"
                visible: !screen.viewModel.phoneVerified
                enabled: !screen.viewModel.openingBrowser
                highlighted: true
                text: screen.viewModel.openingBrowser ? "…" : "🌐  Verify in Browser"
                onClicked: screen.viewModel.openPhoneVerificationInBrowser()
            }
        }
        FieldError { text: screen.viewModel.phoneError }

        LabelButton {
            objectName: "refreshStatusButton"
            visible: !screen.viewModel.phoneVerified
            enabled: !screen.viewModel.checking
            Layout.fillWidth: true
            flat: true
            text: screen.viewModel.checking ? "Checking..." : "⟳  I Verified, Refresh Status"
            Material.foreground: screen.primary
            onClicked: screen.viewModel.refreshPhoneVerificationStatus(false)
        }

        Label {
            visible: screen.viewModel.phoneVerified
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: "#2563EB"
            font.pixelSize: AppTypography.scaled(12)
            text: "Phone verified via web and synced to desktop"
        }

        FieldLabel { visible: screen.viewModel.phoneVerified; text: Localization.l10n.address + " (Optional)" }
        TextArea {
            objectName: "setupAddressField"
            visible: screen.viewModel.phoneVerified
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            wrapMode: TextEdit.Wrap
            placeholderText: "Enter your restaurant address"
            text: screen.viewModel.address
            onTextChanged: if (text !== screen.viewModel.address) screen.viewModel.address = text
        }

        FieldLabel { visible: screen.viewModel.phoneVerified; text: "GST Number (Optional)" }
        TextField {
            objectName: "setupGstField"
            visible: screen.viewModel.phoneVerified
            Layout.fillWidth: true
            placeholderText: "Enter 15-digit GST number"
            inputMethodHints: Qt.ImhUppercaseOnly
            text: screen.viewModel.gstNumber
            onTextChanged: if (text !== screen.viewModel.gstNumber) screen.viewModel.gstNumber = text
        }
        FieldError { visible: screen.viewModel.phoneVerified && text.length > 0; text: screen.viewModel.gstError }

        LabelButton {
            objectName: "getStartedButton"
            visible: screen.viewModel.phoneVerified
            enabled: !screen.viewModel.saving
            Layout.fillWidth: true
            Layout.preferredHeight: screen.buttonHeight
            Layout.topMargin: 8
            highlighted: true
            font.family: AppTypography.button.family
            font.pixelSize: AppTypography.button.pixelSize
            font.weight: AppTypography.button.weight
            text: screen.viewModel.saving ? "" : "GET STARTED"
            onClicked: screen.viewModel.setUp()
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.saving
                running: visible
                width: 24; height: 24
                Material.accent: "white"
            }
        }
        Label {
            visible: screen.viewModel.phoneVerified
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "#94A3B8"
            font.pixelSize: AppTypography.scaled(12)
            text: "You can update these details later in Settings"
        }
    }
}
