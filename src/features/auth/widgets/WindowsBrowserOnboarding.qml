import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import features.auth
import core.widgets

// "/register", "/shop-setup" and "/verify-email": the rest happens on the web app, through the
// browser hand-off the user starts here.
Item {
    id: screen

    property bool registration: false
    readonly property WindowsBrowserOnboardingModel viewModel: WindowsBrowserOnboardingModel {
        registration: screen.registration
    }

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (viewModel.page) {
            case WindowsBrowserOnboardingModel.Starting: return starting
            case WindowsBrowserOnboardingModel.Waiting: return waiting
            default: return choice
            }
        }
    }

    Component { id: starting; SplashScreen { message: "Starting sign-in..." } }

    Component {
        id: waiting
        WindowsWebViewLogin {
            address: screen.viewModel.handoffAddress
            linkCode: screen.viewModel.handoffLinkCode
            onCancel: () => screen.viewModel.cancel()
        }
    }

    Component {
        id: choice
        Page {
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 16
                Label {
                    objectName: "onboardingError"
                    visible: viewModel.errorText.length > 0
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    color: "#DC2626"
                    text: viewModel.errorText
                }
                Button {
                    objectName: "continueInChromeButton"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    Material.accent: "#10B981"
                    text: "↗  Continue in Chrome"
                    onClicked: viewModel.continueInChrome()
                }
                Button {
                    objectName: "onboardingSignOutButton"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    text: "Sign out"
                    onClicked: viewModel.signOut()
                }
            }
        }
    }
}
