import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.widgets
import app

// The update dialog: opened by checkAndShow once the silent attempts ran out. A forced update
// has no "Later" and a tap outside leaves it open.
AppDialog {
    id: dialog

    readonly property UpdateDialogModel viewModel: UpdateDialogModel {}
    signal staged()

    function checkAndShow() { viewModel.checkAndShow() }

    objectName: "updateDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 32 : 440)
    modal: true
    Overlay.modal: ModalDim { dark: dialog.Material.theme === Material.Dark }
    // A tap outside closes it unless the update is forced; the model hears of it.
    closePolicy: viewModel.forced ? Popup.NoAutoClose : Popup.CloseOnPressOutside | Popup.CloseOnEscape
    visible: viewModel.open
    onClosed: if (viewModel.open) viewModel.tapOutside()

    Connections {
        target: dialog.viewModel
        function onStaged() { dialog.staged() }
    }

    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 16 }
        AppIcon { name: "system_update"; size: 24; color: Material.accent }
        Label {
            Layout.topMargin: 20
            Layout.bottomMargin: 4
            text: "Update Available"
            font.pixelSize: 20
            font.bold: true
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 10
        Label {
            objectName: "updateDialogVersion"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: dialog.viewModel.versionText
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "#757575"
            text: "The automatic update could not complete. Please update manually."
        }
        Label {
            visible: dialog.viewModel.changelog.length > 0
            text: "What's new:"
            font.bold: true
        }
        ScrollView {
            visible: dialog.viewModel.changelog.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(150, notes.implicitHeight + 16)
            clip: true
            background: Rectangle { color: "#F5F5F5"; radius: 6 }
            Label {
                id: notes
                objectName: "updateDialogChangelog"
                width: dialog.availableWidth - 16
                padding: 8
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: dialog.viewModel.changelog
            }
        }
        ProgressBar {
            visible: dialog.viewModel.downloading
            Layout.fillWidth: true
            indeterminate: dialog.viewModel.progress <= 0
            value: dialog.viewModel.progress
        }
        Label {
            visible: dialog.viewModel.downloading
            text: dialog.viewModel.progressText
        }
        Label {
            objectName: "updateDialogError"
            visible: dialog.viewModel.downloadError.length > 0
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "#D32F2F"
            text: dialog.viewModel.downloadError
        }
    }

    footer: DialogButtonBox {
        background: null
        LabelButton {
            objectName: "updateDialogLater"
            visible: dialog.viewModel.laterShown
            flat: true
            text: "Later"
            onClicked: dialog.viewModel.later()
        }
        LabelButton {
            objectName: "updateDialogUpdateNow"
            visible: !dialog.viewModel.downloading
            highlighted: true
            text: "⬇  Update Now"
            Accessible.name: "Update Now"
            onClicked: dialog.viewModel.startUpdate()
        }
    }
}
