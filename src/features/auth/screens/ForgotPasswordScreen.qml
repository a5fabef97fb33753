import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.auth
import core.routing

// "/forgot-password": the reset link goes to the address typed; the success view says what
// to do next.
AuthLayout {
    id: screen
    objectName: "forgotPasswordScreen"

    readonly property ForgotPasswordScreenModel viewModel: ForgotPasswordScreenModel {}
    readonly property real buttonHeight: ResponsiveHelper.buttonHeight(width)

    function leave() {
        Navigator.back(AuthRoutes.login)
    }

    title: viewModel.sent ? "Check Your Email" : "Reset Password"
    subtitle: viewModel.sent ? "Reset link sent successfully" : "Enter your email to reset your password"
    backAction: function() { if (!screen.viewModel.back()) screen.leave() }

    ColumnLayout {
        width: parent.width
        spacing: 16
        visible: !screen.viewModel.sent

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: infoRow.implicitHeight + 24
            radius: 10
            color: Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.08)
            RowLayout {
                id: infoRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Label { text: "ⓘ"; color: screen.primary; font.pixelSize: 18 }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: "#64748B"
                    text: "Enter your registered email. We'll send a password reset link to your email."
                }
            }
        }

        Rectangle {
            objectName: "resetErrorBox"
            visible: screen.viewModel.error.length > 0
            Layout.fillWidth: true
            implicitHeight: errorRow.implicitHeight + 24
            radius: 10
            color: "#FEF2F2"
            border.color: "#EF4444"
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Label { text: "⚠"; color: "#DC2626"; font.pixelSize: 18 }
                Label {
                    objectName: "resetErrorText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    color: "#DC2626"
                    text: screen.viewModel.error
                }
            }
        }

        Label { text: "Email"; color: "#64748B"; font.pixelSize: AppTypography.scaled(13) }
        TextField {
            id: emailField
            objectName: "resetEmailField"
            Layout.fillWidth: true
            placeholderText: "Enter your registered email"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            leftPadding: 40
            focus: true
            Component.onCompleted: forceActiveFocus()
            onAccepted: screen.viewModel.sendResetEmail(text)
            Label { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "✉"; color: "#64748B" }
        }
        Label {
            objectName: "resetEmailError"
            visible: screen.viewModel.emailError.length > 0
            text: screen.viewModel.emailError
            color: "#EF4444"
            font.pixelSize: AppTypography.scaled(12)
        }

        LabelButton {
            objectName: "sendResetButton"
            Layout.fillWidth: true
            Layout.preferredHeight: screen.buttonHeight
            highlighted: true
            enabled: !screen.viewModel.sending
            text: screen.viewModel.sending ? "Sending..." : "➤  Send Reset Link"
            font.family: AppTypography.button.family
            font.pixelSize: AppTypography.button.pixelSize
            font.weight: AppTypography.button.weight
            onClicked: screen.viewModel.sendResetEmail(emailField.text)
            BusyIndicator {
                visible: screen.viewModel.sending
                running: visible
                width: 20; height: 20
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                Material.accent: "white"
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 0
            Label { text: "Remember your password? "; color: "#64748B" }
            LabelButton {
                objectName: "resetSignInButton"
                flat: true
                enabled: !screen.viewModel.sending
                text: "Sign In"
                Material.foreground: screen.primary
                onClicked: screen.leave()
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 16
        visible: screen.viewModel.sent

        Rectangle {
            objectName: "resetSuccessBox"
            Layout.fillWidth: true
            implicitHeight: successColumn.implicitHeight + 40
            radius: 12
            color: "#ECFDF5"
            border.color: "#A7F3D0"
            ColumnLayout {
                id: successColumn
                anchors.fill: parent
                anchors.margins: 20
                spacing: 10
                Label { Layout.alignment: Qt.AlignHCenter; text: "✉"; color: "#059669"; font.pixelSize: 48 }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Reset Link Sent!"
                    color: "#065F46"
                    font.pixelSize: AppTypography.scaled(18)
                    font.bold: true
                }
                Label {
                    objectName: "resetSentText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    color: "#047857"
                    text: "A password reset link has been sent to\n" + screen.viewModel.sentTo
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: stepsColumn.implicitHeight + 32
            radius: 10
            color: Qt.rgba(screen.primary.r, screen.primary.g, screen.primary.b, 0.08)
            ColumnLayout {
                id: stepsColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                Label { text: "What to do next:"; font.bold: true; color: "#1E293B" }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: "#475569"
                    text: "1. Check your email inbox\n2. Click the reset link in the email\n3. Set your new password\n4. Come back and sign in"
                }
            }
        }

        LabelButton {
            objectName: "backToSignInButton"
            Layout.fillWidth: true
            Layout.preferredHeight: screen.buttonHeight
            highlighted: true
            text: "⇦  Back to Sign In"
            font.family: AppTypography.button.family
            font.pixelSize: AppTypography.button.pixelSize
            font.weight: AppTypography.button.weight
            onClicked: screen.leave()
        }
    }
}
