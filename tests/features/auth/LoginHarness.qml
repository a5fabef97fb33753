import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import features.auth

// The sign-in screen as the root application shows it, in the light or the dark theme.
Page {
    property bool dark: false
    Material.theme: dark ? Material.Dark : Material.Light
    LoginScreen { anchors.fill: parent }
}
