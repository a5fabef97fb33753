import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.widgets
import app

GateFrame {
    id: screen

    property string currentVersion: ""
    property string minimumVersion: ""
    readonly property ForceUpdateModel viewModel: ForceUpdateModel {}
    readonly property bool downloading: viewModel.status === ScreenModel.Loading

    icon: "⬆️"
    heading: "Update Required"
    message: "A new version (" + minimumVersion + ") is available.\nYour version (" + currentVersion
             + ") is no longer supported.\nPlease update to continue."

    ProgressBar {
        visible: screen.downloading
        width: 300
        indeterminate: screen.viewModel.progress <= 0
        value: screen.viewModel.progress
    }
    Label {
        visible: screen.downloading
        anchors.horizontalCenter: parent.horizontalCenter
        text: screen.viewModel.progressText
    }
    Label {
        objectName: "updateError"
        visible: screen.viewModel.status === ScreenModel.Failed
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        color: "#D32F2F"
        text: screen.viewModel.errorText
    }
    LabelButton {
        objectName: "updateNowButton"
        visible: !screen.downloading
        anchors.horizontalCenter: parent.horizontalCenter
        text: "⬇  Update Now"
        Accessible.name: "Update Now"
        highlighted: true
        onClicked: screen.viewModel.update()
    }

    AppDialog {
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.Material.theme === Material.Dark }
        closePolicy: Popup.NoAutoClose
        visible: screen.viewModel.readyToRestart
        title: "Update Ready"
        Label {
            width: 360
            wrapMode: Text.Wrap
            text: "The update has been downloaded. Please close and reopen the app to complete the update."
        }
        footer: DialogButtonBox {
            background: null
            LabelButton {
                text: "Restart Now"
                flat: true
                onClicked: screen.viewModel.restart()
            }
        }
    }
}
