import QtQuick
import QtQuick.Controls
import core.widgets
import QtQuick.Controls.Material
import QtQuick.Layouts
import features.auth
import core.design

// "/login" and "/demo": the sign-in choices inside the sign-in frame, or (demo entry) the
// demo restaurant starting by itself. It never navigates: the route decision moves on.
Item {
    id: screen

    property bool demo: false
    readonly property LoginScreenModel viewModel: LoginScreenModel { demoEntry: screen.demo }
    readonly property real buttonHeight: width < 360 ? 40 : width < 600 ? 44 : 48

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (viewModel.page) {
            case LoginScreenModel.SigningIn: return signingIn
            case LoginScreenModel.OpeningDemo: return openingDemo
            case LoginScreenModel.DemoError: return demoError
            case LoginScreenModel.ResetPage: return resetPage
            case LoginScreenModel.Handoff: return handoff
            default: return form
            }
        }
    }

    Component { id: signingIn; SplashScreen { message: "Signing in..." } }
    Component { id: openingDemo; SplashScreen { message: "Opening demo restaurant..." } }

    Component {
        id: demoError
        Page {
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 16
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "🍽"
                    font.pixelSize: AppTypography.scaled(48)
                }
                Label {
                    objectName: "demoErrorText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: viewModel.errorText
                }
                LabelButton {
                    objectName: "retryDemoButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    highlighted: true
                    text: "⟳  Retry Demo"
                    onClicked: viewModel.startDemo()
                }
            }
        }
    }

    // The web app's password-reset page, opened in the browser; closing it brings the form back.
    Component {
        id: resetPage
        WindowsWebViewLogin {
            objectName: "resetPanel"
            address: screen.viewModel.resetAddress
            onCancel: () => screen.viewModel.closeResetPage()
        }
    }

    // A browser hand-off runs, whichever screen started it; closing it cancels it.
    Component {
        id: handoff
        WindowsWebViewLogin {
            objectName: "handoffPanel"
            address: screen.viewModel.handoffAddress
            linkCode: screen.viewModel.handoffLinkCode
            onCancel: () => screen.viewModel.cancelHandoff()
        }
    }

    Component {
        id: form
        AuthLayout {
            objectName: "authLayout"
            title: "Welcome"
            subtitle: "Sign in to manage your restaurant"
            showBrandLogo: true

            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: 14

                Rectangle {
                    objectName: "errorBox"
                    visible: viewModel.errorText.length > 0
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 24
                    radius: 10
                    color: "#FEF2F2"
                    border.color: "#FECACA"
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        Label { text: "⚠"; color: "#DC2626"; font.pixelSize: AppTypography.scaled(18) }
                        Label {
                            objectName: "errorText"
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            color: "#DC2626"
                            text: viewModel.errorText
                        }
                    }
                }

                AuthSocialSection {
                    Layout.fillWidth: true
                    buttonHeight: screen.buttonHeight
                    onGoogle: () => viewModel.signInWithGoogle()
                }

                Label { text: "Email"; color: "#64748B"; font.pixelSize: AppTypography.scaled(13) }
                TextField {
                    id: emailField
                    objectName: "emailField"
                    Layout.fillWidth: true
                    placeholderText: "Enter your email"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    leftPadding: 40
                    onAccepted: passwordField.forceActiveFocus()
                    Label { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "✉"; color: "#64748B" }
                }
                Label {
                    visible: viewModel.emailError.length > 0
                    text: viewModel.emailError
                    color: "#EF4444"
                    font.pixelSize: AppTypography.scaled(12)
                }

                Label { text: "Password"; color: "#64748B"; font.pixelSize: AppTypography.scaled(13) }
                TextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    placeholderText: "Enter your password"
                    echoMode: viewModel.passwordHidden ? TextInput.Password : TextInput.Normal
                    leftPadding: 40
                    rightPadding: 44
                    onAccepted: viewModel.signIn(emailField.text, passwordField.text)
                    Label { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "🔒"; color: "#64748B" }
                    ToolButton {
                        objectName: "passwordEye"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: viewModel.passwordHidden ? "◌" : "◉"
                        Accessible.name: viewModel.passwordHidden ? "Show password" : "Hide password"
                        onClicked: viewModel.togglePasswordHidden()
                    }
                }
                Label {
                    visible: viewModel.passwordError.length > 0
                    text: viewModel.passwordError
                    color: "#EF4444"
                    font.pixelSize: AppTypography.scaled(12)
                }

                LabelButton {
                    objectName: "forgotPasswordButton"
                    Layout.alignment: Qt.AlignRight
                    flat: true
                    text: "Forgot Password?"
                    Material.foreground: "#10B981"
                    onClicked: viewModel.showResetPage()
                }

                LabelButton {
                    objectName: "signInButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: screen.buttonHeight
                    highlighted: true
                    Material.accent: "#10B981"
                    text: "➜  Sign In"
                    font.pixelSize: AppTypography.scaled(14)
                    font.weight: Font.DemiBold
                    font.family: "Inter"
                    onClicked: viewModel.signIn(emailField.text, passwordField.text)
                }

                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 0
                    Label { text: "Don't have an account? "; color: "#64748B" }
                    LabelButton {
                        objectName: "registerButton"
                        flat: true
                        text: "Register"
                        Material.foreground: "#10B981"
                        onClicked: viewModel.registerAccount()
                    }
                }

                LabelButton {
                    objectName: "demoButton"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 48
                    enabled: !viewModel.authLoading
                    flat: true
                    text: "🧪  Try Demo Restaurant (No Account Required)"
                    Material.foreground: "#10B981"
                    background: Rectangle {
                        radius: 10
                        color: "transparent"
                        border.color: "#10B981"
                        border.width: 1
                    }
                    onClicked: viewModel.startDemo()
                }
            }
        }
    }
}
