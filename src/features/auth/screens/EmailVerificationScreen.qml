import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import features.auth

// The bridge page's e-mail step in the web app: the link goes out when the step shows, the user
// follows it and comes back to say so.
AuthLayout {
    id: screen
    objectName: "emailVerificationScreen"

    readonly property EmailVerificationScreenModel viewModel: EmailVerificationScreenModel {
        onVerified: screen.verified()
    }
    signal verified()
    signal message(string text, int durationMs)

    title: "Verify Your Email"
    subtitle: "Confirm your email address to continue"
    // A new account is greeted by the brand, not with "Welcome Back!".
    showBrandLogo: viewModel.newAccount
    backAction: null

    Connections {
        target: screen.viewModel
        function onMessage(text, tone, durationMs) { screen.message(text, durationMs) }
    }

    ColumnLayout {
        width: parent.width
        spacing: 16
        Label {
            objectName: "verificationSentText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: "We sent a verification link to " + screen.viewModel.email
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: "#64748B"
            text: "Open the link in the email, then come back here."
        }
        OutboxNotice {
            Layout.fillWidth: true
        }
        Button {
            objectName: "verifiedButton"
            Layout.fillWidth: true
            highlighted: true
            enabled: !screen.viewModel.checking
            text: "I've verified"
            onClicked: screen.viewModel.checkVerified()
        }
        Button {
            objectName: "resendLinkButton"
            Layout.fillWidth: true
            flat: true
            text: screen.viewModel.resendSeconds > 0 ? "Resend link (" + screen.viewModel.resendSeconds + " s)"
                                                     : "Resend link"
            onClicked: screen.viewModel.resend()
        }
    }
}
