import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import features.auth
import core.routing
import core.widgets

// "/desktop-login" of the web app: sign in here, pass the checks, and the desktop app signs
// itself in. The page never changes route by itself except to the web app's phone page.
Page {
    id: screen
    objectName: "desktopLoginBridgeScreen"

    property var code
    property var nonce
    property var uid
    property var phone
    property bool registration: false

    readonly property DesktopLoginBridgeScreenModel viewModel: DesktopLoginBridgeScreenModel {
        code: screen.code
        nonce: screen.nonce
        uid: screen.uid
        phone: screen.phone
        registrationIntent: screen.registration
    }
    readonly property color primary: "#10B981"
    readonly property color primaryDark: "#047857"
    Material.accent: primary
    background: Rectangle { color: "#F1F5F9" }

    Connections {
        target: screen.viewModel
        function onNavigateRequested(location) { Navigator.go(location) }
    }

    // The tone: 1 success (green), 3 error (red), else the plain bar.
    function showMessage(text, durationMs, tone) {
        snack.show(text, durationMs, tone === 1 ? "#16A34A" : tone === 3 ? "#DC2626" : "")
    }

    // The main card stays while the other views show over it: the page keeps what was typed.
    Loader {
        anchors.fill: parent
        visible: !over.item
        sourceComponent: main
    }
    Loader {
        id: over
        anchors.fill: parent
        sourceComponent: {
            switch (screen.viewModel.page) {
            case DesktopLoginBridgeScreenModel.Waiting: return waiting
            case DesktopLoginBridgeScreenModel.EmailStep: return emailStep
            case DesktopLoginBridgeScreenModel.ShopSetup: return shopSetup
            case DesktopLoginBridgeScreenModel.Linked: return linked
            default: return null
            }
        }
    }

    Component { id: waiting; SplashScreen { message: "Connecting your account..." } }

    Component {
        id: emailStep
        EmailVerificationScreen {
            onVerified: screen.viewModel.checksDone()
            onMessage: (text, durationMs) => screen.showMessage(text, durationMs)
        }
    }

    Component {
        id: shopSetup
        ShopSetupScreen {
            onCompleted: screen.viewModel.checksDone()
            onMessage: (text, tone, durationMs) => screen.showMessage(text, durationMs, tone)
        }
    }

    Component {
        id: linked
        Item {
            AppCard {
                objectName: "successCard"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 460)
                padding: 28
                ColumnLayout {
                    width: parent.width
                    spacing: 16
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 72; height: 72; radius: 36
                        color: "#D1FAE5"
                        Label { anchors.centerIn: parent; text: "✓"; color: screen.primary; font.pixelSize: 36; font.bold: true }
                    }
                    Label {
                        objectName: "successTitle"
                        Layout.alignment: Qt.AlignHCenter
                        text: "Signed In Successfully!"
                        font.pixelSize: 22; font.bold: true
                        color: "#0F172A"
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        color: "#475569"
                        text: "Your Quelmo Direvoridav desktop app will sign in automatically.\nOpen the app below, then you can close this browser window."
                    }
                    OpenWindowsAppButton {
                        Layout.alignment: Qt.AlignHCenter
                        onMessage: (text, durationMs) => screen.showMessage(text, durationMs)
                    }
                }
            }
        }
    }

    component SetupStep: RowLayout {
        id: step
        property string number
        property string stepTitle
        property string description
        spacing: 12
        Rectangle {
            width: 28; height: 28; radius: 14
            color: Qt.rgba(1, 1, 1, 0.2)
            Label { anchors.centerIn: parent; text: step.number; color: "white"; font.bold: true }
        }
        ColumnLayout {
            spacing: 2
            Label { text: stepTitle; color: "white"; font.bold: true }
            Label { text: description; color: Qt.rgba(1, 1, 1, 0.8); font.pixelSize: 12 }
        }
    }

    component AuthChoice: Button {
        id: choice
        Layout.fillWidth: true
        Layout.preferredHeight: 46
        flat: true
        background: Rectangle { radius: 10; border.color: "#CBD5E1"; color: choice.down ? "#F1F5F9" : "white" }
    }

    Component {
        id: main
        Flickable {
            contentHeight: Math.max(height, card.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Rectangle {
                id: card
                objectName: "bridgeCard"
                readonly property bool wide: width >= 760
                x: (parent.width - width) / 2
                y: Math.max(24, (screen.height - implicitHeight) / 2)
                width: Math.min(screen.width - 32, 980)
                implicitHeight: layout.implicitHeight
                radius: 18
                color: "white"
                border.color: "#E2E8F0"
                clip: true

                GridLayout {
                    id: layout
                    width: parent.width
                    columns: card.wide ? 2 : 1
                    columnSpacing: 0
                    rowSpacing: 0

                    Rectangle {
                        objectName: "introPanel"
                        Layout.preferredWidth: card.wide ? 330 : card.width
                        Layout.fillHeight: true
                        implicitHeight: intro.implicitHeight + 56
                        gradient: Gradient {
                            orientation: Gradient.Vertical
                            GradientStop { position: 0; color: screen.primaryDark }
                            GradientStop { position: 1; color: screen.primary }
                        }
                        ColumnLayout {
                            id: intro
                            x: 28; y: 28
                            width: parent.width - 56
                            spacing: 14
                            Rectangle {
                                width: 52; height: 52; radius: 14
                                color: Qt.rgba(1, 1, 1, 0.18)
                                Label { anchors.centerIn: parent; text: "🧾"; font.pixelSize: 26 }
                            }
                            Label { text: "Quelmo Direvoridav"; color: "white"; font.bold: true; font.pixelSize: 15 }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: "Your restaurant, ready for business."
                                color: "white"; font.pixelSize: 24; font.bold: true
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                text: "Securely connect this browser to your Windows desktop app."
                                color: Qt.rgba(1, 1, 1, 0.85)
                            }
                            SetupStep { number: "1"; stepTitle: "Sign in"; description: "Use your restaurant account" }
                            SetupStep { number: "2"; stepTitle: "Verify"; description: "Complete any required checks" }
                            SetupStep { number: "3"; stepTitle: "Get connected"; description: "Your desktop app signs in" }
                            Label { text: "🔒  Secure account authentication"; color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 12 }
                        }
                    }

                    ColumnLayout {
                        id: content
                        Layout.fillWidth: true
                        Layout.margins: 28
                        spacing: 14

                        RowLayout {
                            spacing: 10
                            Label { text: "Connect your account"; font.pixelSize: 22; font.bold: true; color: "#0F172A" }
                            Rectangle {
                                radius: 6
                                color: "#E0F2FE"
                                implicitWidth: badge.implicitWidth + 12
                                implicitHeight: badge.implicitHeight + 6
                                Label { id: badge; anchors.centerIn: parent; text: "🖥 WINDOWS"; font.pixelSize: 11; font.bold: true; color: "#0369A1" }
                            }
                        }
                        Label { text: "Sign in or create an account to continue."; color: "#64748B" }

                        Rectangle {
                            visible: screen.viewModel.code !== undefined
                            Layout.fillWidth: true
                            radius: 10
                            color: "#F8FAFC"
                            border.color: "#E2E8F0"
                            implicitHeight: codeText.implicitHeight + 20
                            TextEdit {
                                id: codeText
                                objectName: "codeText"
                                x: 12; y: 10
                                readOnly: true
                                selectByMouse: true
                                textFormat: TextEdit.PlainText
                                text: "🔑  Code: " + (screen.viewModel.code === undefined ? "" : screen.viewModel.code)
                                font.family: "monospace"
                                color: "#0F172A"
                            }
                        }

                        Rectangle {
                            objectName: "errorBox"
                            visible: screen.viewModel.pageError.length > 0
                            Layout.fillWidth: true
                            radius: 10
                            color: "#FEF2F2"
                            border.color: "#FECACA"
                            implicitHeight: errorLabel.implicitHeight + 20
                            Label {
                                id: errorLabel
                                objectName: "errorText"
                                x: 12; y: 10
                                width: parent.width - 24
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                                color: "#DC2626"
                                text: screen.viewModel.pageError
                            }
                        }

                        ColumnLayout {
                            visible: !screen.viewModel.signedIn
                            Layout.fillWidth: true
                            spacing: 10
                            AuthChoice { objectName: "googleLoginButton"; text: "Google Login"; onClicked: screen.viewModel.googleLogin() }
                            AuthChoice { objectName: "registerWithGoogleButton"; text: "Register with Google"; onClicked: screen.viewModel.googleLogin() }
                            AuthChoice { objectName: "registerWithEmailButton"; text: "Register with Email"; onClicked: screen.viewModel.showRegistrationForm() }
                            Button {
                                objectName: "signInWithEmailButton"
                                Layout.alignment: Qt.AlignHCenter
                                flat: true
                                text: "Sign in with email"
                                onClicked: screen.viewModel.showSignInForm()
                            }
                        }

                        ColumnLayout {
                            visible: screen.viewModel.signedIn
                            Layout.fillWidth: true
                            spacing: 10
                            Label {
                                objectName: "accountEmailText"
                                textFormat: Text.PlainText
                                text: screen.viewModel.accountEmail
                                color: "#0F172A"
                                font.bold: true
                            }
                            Button {
                                objectName: "continueButton"
                                Layout.fillWidth: true
                                highlighted: true
                                text: "🖥  " + screen.viewModel.continueLabel
                                onClicked: screen.viewModel.continueToDesktop()
                            }
                            Button {
                                objectName: "useAnotherAccountButton"
                                Layout.alignment: Qt.AlignHCenter
                                flat: true
                                text: "Use another account"
                                onClicked: screen.viewModel.useAnotherAccount()
                            }
                        }

                        ColumnLayout {
                            objectName: "emailForm"
                            visible: screen.viewModel.emailFormShown
                            Layout.fillWidth: true
                            spacing: 10
                            TextField {
                                id: ownerName
                                objectName: "ownerNameField"
                                visible: screen.viewModel.registrationMode
                                Layout.fillWidth: true
                                placeholderText: "Owner Name"
                            }
                            Label { visible: ownerName.visible && text.length > 0; text: screen.viewModel.ownerNameError; color: "#DC2626"; font.pixelSize: 12 }
                            TextField {
                                id: email
                                objectName: "emailField"
                                Layout.fillWidth: true
                                placeholderText: "✉  Email"
                                inputMethodHints: Qt.ImhEmailCharactersOnly
                                readOnly: screen.viewModel.emailReadOnly
                            }
                            // The account a Google sign-in is to be linked to; otherwise what was typed.
                            Binding {
                                target: email
                                property: "text"
                                value: screen.viewModel.linkEmail
                                when: screen.viewModel.linkEmail.length > 0
                            }
                            Label { visible: text.length > 0; text: screen.viewModel.emailError; color: "#DC2626"; font.pixelSize: 12 }
                            RowLayout {
                                Layout.fillWidth: true
                                TextField {
                                    id: password
                                    objectName: "passwordField"
                                    Layout.fillWidth: true
                                    placeholderText: "🔒  Password"
                                    echoMode: screen.viewModel.passwordHidden ? TextInput.Password : TextInput.Normal
                                }
                                ToolButton {
                                    objectName: "passwordEyeButton"
                                    text: screen.viewModel.passwordHidden ? "👁" : "🙈"
                                    onClicked: screen.viewModel.togglePasswordHidden()
                                }
                            }
                            Label { visible: text.length > 0; text: screen.viewModel.passwordError; color: "#DC2626"; font.pixelSize: 12 }
                            Button {
                                objectName: "submitEmailButton"
                                Layout.fillWidth: true
                                Layout.preferredHeight: 48
                                highlighted: true
                                text: screen.viewModel.registrationMode ? "Create Account" : "Sign In"
                                onClicked: screen.viewModel.submitEmail(ownerName.text, email.text, password.text)
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: confirmDialog
        objectName: "confirmCodeDialog"
        anchors.centerIn: parent
        modal: true
        visible: screen.viewModel.confirmingCode
        title: "Does your desktop app show this code?"
        closePolicy: Popup.NoAutoClose
        Label {
            textFormat: Text.PlainText
            font.family: "monospace"
            font.pixelSize: 22
            font.letterSpacing: 4
            text: screen.viewModel.code === undefined ? "" : String(screen.viewModel.code).trim().toUpperCase()
        }
        footer: DialogButtonBox {
            background: null
            Button { objectName: "codeShownButton"; text: "Yes, continue"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { objectName: "codeNotShownButton"; text: "No"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: screen.viewModel.confirmCode(true)
        onRejected: screen.viewModel.confirmCode(false)
    }

    SnackBar {
        id: snack
        objectName: "snackBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 32, 560)
    }
}
