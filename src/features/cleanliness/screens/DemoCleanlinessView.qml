import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.cleanliness

// The demo's checks: the sample history and the photos taken in this demo, the role choice,
// the start form and the same camera; nothing leaves the session.
Item {
    id: view

    required property ShellPalette shades
    readonly property DemoCleanlinessScreenModel viewModel: DemoCleanlinessScreenModel {}

    Loader {
        anchors.fill: parent
        active: view.viewModel.camera !== null
        sourceComponent: CleanlinessCamera {
            camera: view.viewModel.camera
            shades: view.shades
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        visible: view.viewModel.camera === null
        spacing: 10

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: view.shades.secondaryText
            text: "Sample cleanliness history uses demo images. Photos you take below use your real camera but are kept in this demo session only: no GPS check and no cloud upload."
        }
        RowLayout {
            spacing: 0
            enabled: !view.viewModel.busy
            Button {
                objectName: "demoAsAdmin"
                text: "Admin"
                checkable: true
                checked: view.viewModel.asAdmin
                onClicked: view.viewModel.asAdmin = true
            }
            Button {
                objectName: "demoAsStaff"
                text: "Staff"
                checkable: true
                checked: !view.viewModel.asAdmin
                onClicked: view.viewModel.asAdmin = false
            }
        }
        TextField {
            id: area
            objectName: "demoCleanlinessArea"
            Layout.fillWidth: true
            enabled: !view.viewModel.busy
            placeholderText: "For example: kitchen, washroom, room 101"
            maximumLength: 100
            Label {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                text: "Room / area  " + area.length + "/100"
                font.pixelSize: 11
                color: view.shades.secondaryText
            }
        }
        Button {
            objectName: "demoTakeLiveImage"
            Layout.fillWidth: true
            highlighted: true
            enabled: !view.viewModel.busy
            text: "Take live image"
            onClicked: view.viewModel.startCheck(area.text)
        }
        Label {
            objectName: "demoCleanlinessError"
            Layout.fillWidth: true
            visible: view.viewModel.lineError.length > 0
            text: view.viewModel.lineError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Material.color(Material.Red)
        }
        Label {
            objectName: "demoCleanlinessMessage"
            visible: view.viewModel.lineMessage.length > 0
            text: view.viewModel.lineMessage
            color: view.shades.text
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: view.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                anchors.centerIn: parent
                visible: view.viewModel.status === ScreenModel.Failed
                text: view.viewModel.errorText
                textFormat: Text.PlainText
                color: Material.color(Material.Red)
            }
            ListView {
                id: list
                objectName: "demoCleanlinessList"
                anchors.fill: parent
                clip: true
                spacing: 4
                visible: view.viewModel.status === ScreenModel.Ready
                model: view.viewModel.checks
                delegate: ItemDelegate {
                    id: row
                    required property var record
                    objectName: "demoCleanlinessRow"
                    width: list.width
                    onClicked: view.viewModel.showImage(row.record.id)
                    contentItem: RowLayout {
                        spacing: 12
                        Item {
                            implicitWidth: 72
                            implicitHeight: 56
                            Image {
                                id: thumbnail
                                anchors.fill: parent
                                visible: row.record.image.length > 0 && status === Image.Ready
                                source: row.record.image
                                sourceSize: Qt.size(144, 112)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: false
                            }
                            AppIcon {
                                anchors.centerIn: parent
                                visible: !thumbnail.visible
                                name: row.record.image.length > 0 ? "broken_image" : "cleaning_services"
                                color: view.shades.secondaryText
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                text: row.record.area
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                color: view.shades.text
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.record.subtitle
                                textFormat: Text.PlainText
                                color: view.shades.secondaryText
                            }
                        }
                        Label { text: row.record.startedText; color: view.shades.secondaryText }
                    }
                }
            }
        }
    }

    Connections {
        target: view.viewModel
        function onImageOpened() { imageDialog.open() }
    }

    AppDialog {
        id: imageDialog
        objectName: "demoImageDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(640, view.width - 32)
        modal: true
        title: view.viewModel.imageTitle
        standardButtons: Dialog.Close
        contentItem: ColumnLayout {
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: width * 9 / 16
                Image {
                    id: shown
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    source: view.viewModel.imageSource
                }
                Label {
                    anchors.centerIn: parent
                    visible: shown.status === Image.Error
                    text: "Could not load demo image."
                }
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: view.viewModel.imageNote
            }
        }
    }
}
