import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.auth

// The web app's phone page: a code texted to the number, typed back here; the desktop picks
// the verified number up by itself.
AuthLayout {
    id: screen
    objectName: "verifyPhoneScreen"

    property var nonce
    property var phone
    readonly property VerifyPhoneScreenModel viewModel: VerifyPhoneScreenModel {
        nonce: screen.nonce
        phone: screen.phone
    }
    readonly property real buttonHeight: ResponsiveHelper.buttonHeight(width)

    // Only an account being set up comes here: greeted by the brand, not with "Welcome Back!".
    showBrandLogo: true
    title: viewModel.verified ? "Phone Verified" : "Verify Your Phone"
    subtitle: viewModel.verified ? "Your number is saved on your account"
                                 : "We'll text a 6-digit code to your mobile number"

    ColumnLayout {
        width: parent.width
        spacing: 12

        Rectangle {
            objectName: "phoneErrorBox"
            visible: screen.viewModel.error.length > 0
            Layout.fillWidth: true
            implicitHeight: phoneErrorText.implicitHeight + 24
            radius: 10
            color: "#FEF2F2"
            border.color: "#EF4444"
            Label {
                id: phoneErrorText
                objectName: "phoneErrorText"
                anchors.fill: parent
                anchors.margins: 12
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: "#DC2626"
                text: "⚠  " + screen.viewModel.error
            }
        }

        ColumnLayout {
            visible: !screen.viewModel.verified
            Layout.fillWidth: true
            spacing: 12

            Label { text: "Phone Number"; color: "#64748B"; font.pixelSize: AppTypography.scaled(13) }
            TextField {
                id: phoneField
                objectName: "phonePageNumberField"
                Layout.fillWidth: true
                placeholderText: "10-digit number"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                maximumLength: 10
                leftPadding: 44
                readOnly: screen.viewModel.codeSent
                text: screen.viewModel.phoneDigits
                Label { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "+91 "; color: "#64748B" }
            }
            LabelButton {
                objectName: "sendPhoneCodeButton"
                Layout.fillWidth: true
                Layout.preferredHeight: screen.buttonHeight
                highlighted: !screen.viewModel.codeSent
                flat: screen.viewModel.codeSent
                enabled: !screen.viewModel.busy && screen.viewModel.resendSeconds === 0
                font.family: AppTypography.button.family
                font.pixelSize: AppTypography.button.pixelSize
                font.weight: AppTypography.button.weight
                text: !screen.viewModel.codeSent ? "Send Code"
                      : screen.viewModel.resendSeconds > 0 ? "Resend code (" + screen.viewModel.resendSeconds + " s)"
                                                           : "Resend code"
                onClicked: screen.viewModel.sendCode(phoneField.text)
            }

            Label {
                visible: screen.viewModel.codeSent
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: "#475569"
                text: "Enter the code we sent to +91 " + screen.viewModel.phoneDigits
            }
            OutboxNotice {
                Layout.fillWidth: true
            }
            TextField {
                id: codeField
                objectName: "phoneCodeField"
                visible: screen.viewModel.codeSent
                Layout.fillWidth: true
                placeholderText: "6-digit code"
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: 6
                font.letterSpacing: 4
                onAccepted: screen.viewModel.confirm(text)
            }
            LabelButton {
                objectName: "confirmPhoneCodeButton"
                visible: screen.viewModel.codeSent
                Layout.fillWidth: true
                Layout.preferredHeight: screen.buttonHeight
                highlighted: true
                enabled: !screen.viewModel.busy
                font.family: AppTypography.button.family
                font.pixelSize: AppTypography.button.pixelSize
                font.weight: AppTypography.button.weight
                text: screen.viewModel.busy ? "Checking..." : "Verify"
                onClicked: screen.viewModel.confirm(codeField.text)
            }
        }

        Rectangle {
            objectName: "phoneVerifiedBox"
            visible: screen.viewModel.verified
            Layout.fillWidth: true
            implicitHeight: verifiedColumn.implicitHeight + 40
            radius: 12
            color: "#ECFDF5"
            border.color: "#A7F3D0"
            ColumnLayout {
                id: verifiedColumn
                anchors.fill: parent
                anchors.margins: 20
                spacing: 10
                Label { Layout.alignment: Qt.AlignHCenter; text: "✓"; color: "#059669"; font.pixelSize: 40; font.bold: true }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    color: "#047857"
                    text: "+91 " + screen.viewModel.phoneDigits + " is verified.\nGo back to the set-up page: it continues by itself in a few seconds."
                }
            }
        }
    }
}
