import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// What the sign-in page must draw and nothing else: its texts in their families, sizes,
// weights and scripts, its logo and its Material controls, in one window.
ApplicationWindow {
    font.family: "Inter"
    font.pixelSize: 14

    component Feature: RowLayout {
        property string icon
        property string text
        spacing: 12
        Rectangle {
            width: 36; height: 36; radius: 8
            color: Qt.rgba(1, 1, 1, 0.15)
            Label { anchors.centerIn: parent; text: parent.parent.icon; color: "white"; font.pixelSize: 18 }
        }
        Label { text: parent.text; color: "white"; font.pixelSize: 15 }
    }

    Row {
        anchors.fill: parent
        Rectangle {
            width: parent.width * 0.45; height: parent.height
            color: "#1B5E20"
            ColumnLayout {
                x: 48; y: 48; spacing: 16
                Label { text: "Quelmo Direvoridav"; color: "white"; font.pixelSize: 26; font.bold: true }
                Image {
                    source: "qrc:/bench/splash_logo.png"
                    Layout.preferredWidth: 120; Layout.preferredHeight: 120
                    fillMode: Image.PreserveAspectFit
                }
                Label {
                    text: "भारत का सबसे स्मार्ट रेस्तरां मैनेजमेंट ऐप\nSmartest restaurant management for Indian businesses"
                    color: "white"; font.pixelSize: 16; lineHeight: 1.3
                }
                Feature { icon: "⚡"; text: "Lightning Fast Billing" }
                Feature { icon: "☁"; text: "Cloud Sync & Backup" }
                Feature { icon: "🍽"; text: "Table & Order Management" }
            }
        }
        Rectangle {
            width: parent.width * 0.55; height: parent.height
            color: "#F8FAFC"
            ColumnLayout {
                x: 80; y: 48; width: 420; spacing: 8
                Label { text: "Welcome"; font.pixelSize: 30; font.bold: true }
                Label { text: "Sign in to manage your restaurant"; color: "#64748B"; font.pixelSize: 15 }
                Button {
                    Layout.fillWidth: true
                    Material.background: "white"
                    contentItem: Row {
                        spacing: 10
                        Image { source: "qrc:/bench/google_logo.svg"; sourceSize: Qt.size(22, 22) }
                        Label { text: "Continue with Google"; font.pixelSize: 14; font.weight: Font.DemiBold }
                    }
                }
                Label { text: "OR"; color: "#94A3B8"; font.pixelSize: 13 }
                Label { text: "Email"; color: "#64748B"; font.pixelSize: 13 }
                TextField { Layout.fillWidth: true; placeholderText: "Enter your email"; leftPadding: 36
                    Label { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "✉"; color: "#64748B" } }
                Label { text: "Password"; color: "#64748B"; font.pixelSize: 13 }
                TextField { Layout.fillWidth: true; placeholderText: "Enter your password"; echoMode: TextInput.Password; leftPadding: 36
                    Label { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "🔒"; color: "#64748B" }
                    Label { anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter; text: "◌" } }
                Button { text: "Forgot Password?"; flat: true; Layout.alignment: Qt.AlignRight }
                Button { text: "➜  Sign In"; highlighted: true; Layout.fillWidth: true; font.pixelSize: 14; font.weight: Font.DemiBold }
                Row {
                    Label { text: "Don't have an account? "; color: "#64748B" }
                    Label { text: "Register"; font.weight: Font.DemiBold }
                }
                Button { text: "🧪  Try Demo Restaurant (No Account Required)"; Layout.fillWidth: true; font.weight: Font.DemiBold }
            }
        }
    }
}
