import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.cleanliness

// "/cleanliness": the demo's checks during a demo; else, once the rights allow it, the
// workspace: the start form, the camera of the open check and the list of checks.
Page {
    id: screen

    readonly property CleanlinessScreenModel viewModel: CleanlinessScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    background: Rectangle { color: screen.shades.scaffold }

    Loader {
        anchors.fill: parent
        active: screen.viewModel.demo
        sourceComponent: DemoCleanlinessView { shades: screen.shades }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.demo && screen.viewModel.gate === "loading"
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: !screen.viewModel.demo && screen.viewModel.gate === "denied"
        message: screen.viewModel.deniedText
    }
    Label {
        objectName: "cleanlinessGate"
        anchors.centerIn: parent
        visible: !screen.viewModel.demo && (screen.viewModel.gate === "noStore" || screen.viewModel.gate === "signedOut")
        text: screen.viewModel.gate === "noStore" ? "Select an authorized hotel to view cleanliness checks."
                                                  : "Sign in to continue."
        color: screen.shades.secondaryText
    }

    Loader {
        anchors.fill: parent
        active: screen.viewModel.camera !== null
        sourceComponent: CleanlinessCamera {
            camera: screen.viewModel.camera
            shades: screen.shades
        }
    }

    ListView {
        id: workspace
        objectName: "cleanlinessWorkspace"
        anchors.fill: parent
        visible: !screen.viewModel.demo && screen.viewModel.gate === "" && screen.viewModel.camera === null
        clip: true
        spacing: 8
        topMargin: 16
        bottomMargin: 16
        model: screen.viewModel.checks
        header: ColumnLayout {
            x: 16
            width: workspace.width - 32
            spacing: 10
            Label {
                text: "Cleanliness Check"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: screen.shades.text
            }
            Label {
                Layout.fillWidth: true
                text: screen.viewModel.intro
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: screen.shades.secondaryText
            }
            TextField {
                id: area
                objectName: "cleanlinessArea"
                Layout.fillWidth: true
                visible: screen.viewModel.isContributor
                enabled: screen.viewModel.canCreate && !screen.viewModel.busy
                placeholderText: "For example: kitchen, washroom, room 101"
                maximumLength: 100
                Label {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    text: area.length + "/100"
                    font.pixelSize: 11
                    color: screen.shades.secondaryText
                }
            }
            Label {
                visible: screen.viewModel.isContributor
                text: "Room / area"
                font.pixelSize: 11
                color: screen.shades.secondaryText
            }
            Button {
                objectName: "takeLiveImage"
                Layout.fillWidth: true
                visible: screen.viewModel.isContributor
                enabled: screen.viewModel.canStart
                highlighted: true
                text: "Take live image"
                onClicked: screen.viewModel.startCheck(area.text)
            }
            Label {
                Layout.fillWidth: true
                visible: screen.viewModel.isContributor
                wrapMode: Text.Wrap
                color: screen.shades.secondaryText
                text: "Each check contains one locked photo. Start another check to document another area or angle. Location permission is required."
            }
            Label {
                Layout.fillWidth: true
                visible: screen.viewModel.isContributor && !screen.viewModel.canCreate
                wrapMode: Text.Wrap
                text: screen.viewModel.deniedCreateText
                color: Material.color(Material.Red)
            }
            ProgressBar { Layout.fillWidth: true; visible: screen.viewModel.busy; indeterminate: true }
            Label {
                objectName: "cleanlinessError"
                Layout.fillWidth: true
                visible: screen.viewModel.lineError.length > 0
                text: screen.viewModel.lineError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Material.color(Material.Red)
            }
            Button {
                visible: !screen.viewModel.storageReady
                flat: true
                text: "Retry device storage"
                onClicked: screen.viewModel.retryDeviceStorage()
            }
            Label {
                objectName: "cleanlinessMessage"
                Layout.fillWidth: true
                visible: screen.viewModel.lineMessage.length > 0
                text: screen.viewModel.lineMessage
                wrapMode: Text.Wrap
                color: screen.shades.text
            }
            Label {
                text: screen.viewModel.listTitle
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: screen.shades.text
            }
            ProgressBar { Layout.fillWidth: true; visible: screen.viewModel.listWaiting; indeterminate: true }
            Label {
                objectName: "cleanlinessListNotice"
                Layout.fillWidth: true
                visible: screen.viewModel.listNotice.length > 0
                text: screen.viewModel.listNotice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: screen.viewModel.listNotice.startsWith("Unable") ? Material.color(Material.Red)
                                                                         : screen.shades.secondaryText
            }
        }
        delegate: AppCard {
            id: card
            required property var record
            objectName: "cleanlinessCard"
            x: 16
            width: workspace.width - 32
            ColumnLayout {
                width: parent.width
                spacing: 4
                Label {
                    text: card.record.area
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    color: screen.shades.text
                }
                Label { text: card.record.subtitle; textFormat: Text.PlainText; color: screen.shades.text }
                Label { text: card.record.startedText; color: screen.shades.secondaryText }
                Repeater {
                    model: card.record.details
                    Label { required property string modelData; text: modelData; color: screen.shades.secondaryText }
                }
                Button {
                    objectName: "checkAction"
                    visible: card.record.action.length > 0
                    enabled: card.record.action === "view"
                             || (screen.viewModel.canCreate && screen.viewModel.storageReady && !screen.viewModel.busy)
                    text: card.record.actionLabel
                    onClicked: card.record.action === "view" ? screen.viewModel.viewPhoto(card.record.id)
                                                             : screen.viewModel.resume(card.record.id)
                }
            }
        }
    }

    Connections {
        target: screen.viewModel
        function onPhotoOpened() { photoDialog.open() }
    }

    AppDialog {
        id: photoDialog
        objectName: "cleanlinessPhotoDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(700, screen.width - 32)
        height: Math.min(implicitHeight, screen.height - 32)
        modal: true
        title: screen.viewModel.photoTitle
        standardButtons: Dialog.Close
        contentItem: Flickable {
            contentHeight: photoColumn.implicitHeight
            implicitHeight: photoColumn.implicitHeight
            clip: true
            ColumnLayout {
                id: photoColumn
                width: parent.width
                Repeater {
                    model: screen.viewModel.photoDetails
                    Label { required property string modelData; text: modelData }
                }
                BusyIndicator { visible: screen.viewModel.photoLoading; running: visible }
                Image {
                    Layout.fillWidth: true
                    Layout.preferredHeight: width * 0.75
                    visible: screen.viewModel.photoSource.length > 0
                    fillMode: Image.PreserveAspectFit
                    source: screen.viewModel.photoSource
                }
                Label {
                    visible: screen.viewModel.photoError.length > 0
                    text: screen.viewModel.photoError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Button {
                    visible: screen.viewModel.photoError.length > 0
                    text: "Retry loading photo"
                    onClicked: screen.viewModel.loadPhoto()
                }
            }
        }
    }
}
