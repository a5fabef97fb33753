import QtQuick
import QtQuick.Controls
import core.widgets
import QtQuick.Controls.Material

// The page the start shows before the application exists: the brand, and on failure the error
// and a retry. The message is not drawn; it is what assistive technology reads.
Page {
    id: splash

    property string message: ""
    property bool error: false
    property string errorText: ""
    property var onRetry: null

    background: Rectangle { color: Material.theme === Material.Dark ? "#121212" : "#FFFFFF" }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 480)

            SplashBrand {
                anchors.horizontalCenter: parent.horizontalCenter
                animate: !splash.error
                label: splash.message
            }

            // The failure's parts are built only on the failure screen.
            Item { width: 1; height: 32; visible: splash.error }

            Loader {
                active: splash.error
                visible: active
                width: parent.width
                sourceComponent: Label {
                    objectName: "splashError"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    color: Material.color(Material.Red)
                    text: splash.errorText.length > 0 ? splash.errorText : "Failed to load app"
                }
            }

            Item { width: 1; height: 16; visible: splash.error && splash.onRetry !== null }

            Loader {
                active: splash.error && splash.onRetry !== null
                visible: active
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: LabelButton {
                    objectName: "retryButton"
                    flat: true
                    text: "↻  Retry"
                    Accessible.name: "Retry"
                    onClicked: splash.onRetry()
                }
            }
        }
    }
}
