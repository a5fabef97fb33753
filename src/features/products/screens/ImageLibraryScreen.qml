import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.products
import features.super_admin

// "/super-admin/image-library": the shared food photos, searched and filtered as in the library
// dialog; each photo's details edited or the photo removed, and the demo restaurant's photos
// imported once each.
Page {
    id: screen

    readonly property ImageLibraryScreenModel viewModel: ImageLibraryScreenModel {}

    header: ConsolePageHeader {
        title: "Image Library"
        refreshable: false
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TextField {
                objectName: "librarySearch"
                Layout.preferredWidth: 300
                placeholderText: "Search library"
                leftPadding: 36
                onTextChanged: screen.viewModel.searchText = text
                AppIcon { name: "search"; size: 20; anchors.left: parent.left; anchors.leftMargin: 8; anchors.verticalCenter: parent.verticalCenter; color: Material.hintTextColor }
            }
            ComboBox {
                objectName: "libraryCategory"
                Layout.preferredWidth: 220
                model: screen.viewModel.categories
                currentIndex: screen.viewModel.categories.indexOf(screen.viewModel.effectiveCategory)
                onActivated: index => screen.viewModel.selectCategory(screen.viewModel.categories[index])
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "importProgress"
                text: screen.viewModel.importProgress
            }
            Button {
                objectName: "importDemoPhotos"
                enabled: screen.viewModel.isOperator && !screen.viewModel.importing
                text: "Import Demo Photos"
                onClicked: screen.viewModel.importDemoPhotos()
            }
            Button {
                objectName: "addLibraryImage"
                enabled: screen.viewModel.isOperator && !screen.viewModel.uploading
                highlighted: true
                text: screen.viewModel.uploading ? "Uploading…" : "Add Image"
                onClicked: detailsDialog.openFor(null)
            }
        }

        Label {
            objectName: "libraryUploadError"
            Layout.fillWidth: true
            visible: screen.viewModel.uploadError.length > 0
            text: screen.viewModel.uploadError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: "#DC2626"
        }

        Label {
            objectName: "libraryFailed"
            Layout.fillWidth: true
            visible: screen.viewModel.failed
            text: "Could not load image library."
            color: "#DC2626"
        }
        Label {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !screen.viewModel.failed && screen.viewModel.nothingFound
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "No library images found."
        }

        GridView {
            id: grid
            objectName: "libraryGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !screen.viewModel.nothingFound
            clip: true
            readonly property int columns: Math.max(1, Math.floor((width + 14) / (240 + 14)))
            cellWidth: width / columns
            cellHeight: 270 + 14
            model: screen.viewModel.entries
            delegate: Item {
                id: cell
                objectName: "libraryCard"
                required property var record
                width: grid.cellWidth
                height: grid.cellHeight
                AppCard {
                    padding: 0
                    anchors.fill: parent
                    anchors.rightMargin: 14
                    anchors.bottomMargin: 14
                    clip: true
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 4
                        WebSafeImage {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 150
                            fillMode: Image.PreserveAspectCrop
                            source: cell.record.imageUrl
                        }
                        Label {
                            objectName: "libraryName"
                            Layout.fillWidth: true
                            Layout.leftMargin: 10
                            Layout.rightMargin: 10
                            text: cell.record.name
                            textFormat: Text.PlainText
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.leftMargin: 10
                            Layout.rightMargin: 10
                            text: cell.record.category
                            textFormat: Text.PlainText
                            color: AppColors.primary
                            elide: Text.ElideRight
                        }
                        Item { Layout.fillHeight: true }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.margins: 4
                            visible: screen.viewModel.isOperator
                            Item { Layout.fillWidth: true }
                            ToolButton {
                                objectName: "editLibraryImage"
                                contentItem: AppIcon { name: "edit"; size: 20; color: "#616161" }
                                ToolTip.visible: hovered
                                ToolTip.text: "Edit details"
                                onClicked: detailsDialog.openFor(cell.record)
                            }
                            ToolButton {
                                objectName: "archiveLibraryImage"
                                contentItem: AppIcon { name: "delete"; size: 20; color: "#DC2626" }
                                ToolTip.visible: hovered
                                ToolTip.text: "Remove from library"
                                onClicked: screen.viewModel.archiveImage(cell.record.id)
                            }
                        }
                    }
                }
            }
        }
    }

    // One dialog for a new photo's details (the photo is picked next) and an entry's edit.
    AppDialog {
        id: detailsDialog
        objectName: "libraryDetailsDialog"
        property string editedId: ""
        function openFor(record) {
            editedId = record ? record.id : ""
            nameField.text = record ? record.name : ""
            descriptionField.text = record ? record.description : ""
            categoryField.text = record ? record.category : ""
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 520
        modal: true
        title: editedId.length > 0 ? "Edit Library Image" : "Add Library Image"
        contentItem: ColumnLayout {
            spacing: 10
            TextField { id: nameField; objectName: "libraryNameField"; Layout.preferredWidth: 480; placeholderText: "Name" }
            TextArea { id: descriptionField; Layout.preferredWidth: 480; Layout.preferredHeight: 80; placeholderText: "Description" }
            TextField { id: categoryField; Layout.preferredWidth: 480; placeholderText: "Category" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "libraryDetailsAccept"
                text: detailsDialog.editedId.length > 0 ? "Save" : "Choose Image"
                flat: true
                enabled: nameField.text.trim().length > 0
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: {
            if (editedId.length > 0)
                screen.viewModel.editImage(editedId, nameField.text, descriptionField.text, categoryField.text)
            else
                screen.viewModel.addImage(nameField.text, descriptionField.text, categoryField.text)
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
        z: 10
    }
}
