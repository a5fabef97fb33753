import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.cleanliness

// The one photo of an open check: the live clock, the rules, the location's accuracy, the
// preview, the lock notice, the error and the single capture button.
Flickable {
    id: view

    required property CleanlinessCameraModel camera
    required property ShellPalette shades

    contentHeight: column.implicitHeight + 32
    clip: true

    Timer {
        interval: 1000
        running: view.visible
        repeat: true
        triggeredOnStart: true
        onTriggered: clock.text = view.camera.nowText()
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: view.width - 32
        spacing: 10

        Label {
            objectName: "cameraArea"
            Layout.fillWidth: true
            text: view.camera.area
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: view.shades.text
            wrapMode: Text.Wrap
        }
        Label { id: clock; objectName: "cameraClock"; color: view.shades.secondaryText }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: view.shades.text
            text: "Photos cannot be retaken, deleted, or replaced. Check the preview before capturing. Location is recorded only for this check."
        }
        Label {
            Layout.fillWidth: true
            visible: view.camera.demo
            wrapMode: Text.Wrap
            color: view.shades.secondaryText
            text: "Demo: live camera is real, but GPS is skipped and the photo stays in this browser session only."
        }
        Label {
            visible: view.camera.accuracyText.length > 0
            text: view.camera.accuracyText
            color: view.shades.text
        }
        Rectangle {
            objectName: "cameraPreview"
            Layout.alignment: Qt.AlignHCenter
            visible: view.camera.previewReady
            readonly property real ratio: Math.max(0.1, view.camera.aspectRatio)
            Layout.preferredWidth: Math.min(500, column.width, 400 * ratio)
            Layout.preferredHeight: Layout.preferredWidth / ratio
            color: "black"
        }
        Label {
            visible: view.camera.locked
            text: "Capture locked. Only this photo can be uploaded."
            color: view.shades.text
        }
        Label {
            objectName: "cameraError"
            Layout.fillWidth: true
            visible: view.camera.errorText.length > 0
            text: view.camera.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Material.color(Material.Red)
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: view.camera.busy
            indeterminate: true
        }
        Button {
            objectName: "captureButton"
            Layout.fillWidth: true
            highlighted: true
            enabled: view.camera.canCapture
            text: view.camera.captureLabel
            onClicked: view.camera.capture()
        }
        Button {
            objectName: "retryCameraButton"
            Layout.fillWidth: true
            flat: true
            visible: view.camera.canRetryCamera
            text: "Retry camera / location permission"
            onClicked: view.camera.startCamera()
        }
        Button {
            objectName: "backToChecksButton"
            Layout.fillWidth: true
            flat: true
            visible: view.camera.canGoBack
            enabled: !view.camera.busy
            text: "Back to checks"
            onClicked: view.camera.close()
        }
    }
}
