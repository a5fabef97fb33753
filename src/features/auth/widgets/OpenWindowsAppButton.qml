import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import features.auth

// The success card's way back to the desktop: the desktop link, in this window.
Button {
    id: button
    objectName: "openWindowsAppButton"

    readonly property OpenWindowsAppButtonModel viewModel: OpenWindowsAppButtonModel {}
    signal message(string text, int durationMs)

    highlighted: true
    text: "🖥  Open Windows App"
    onClicked: viewModel.open()

    Connections {
        target: button.viewModel
        function onMessage(text, tone, durationMs) { button.message(text, durationMs) }
    }
}
