import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.products
import features.super_admin

// "/super-admin/image-library": the shared food photos, searched and filtered as in the library
// dialog; a photo added with its details, its details edited or the photo removed, and the demo
// restaurant's photos imported once each.
Page {
    id: screen

    readonly property ImageLibraryScreenModel viewModel: ImageLibraryScreenModel {}

    header: ConsolePageHeader {
        title: "Library"
        refreshable: false
        actions: [
            Button {
                objectName: "importDemoPhotos"
                visible: screen.viewModel.isOperator
                enabled: !screen.viewModel.busy
                flat: true
                Material.foreground: "white"
                text: screen.viewModel.importButtonText
                onClicked: importQuestion.open()
            },
            Button {
                objectName: "addLibraryImage"
                visible: screen.viewModel.isOperator
                enabled: !screen.viewModel.busy
                flat: true
                Material.foreground: "white"
                text: "Add Image"
                leftPadding: 40
                onClicked: detailsDialog.openFor(null)
                AppIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !screen.viewModel.uploading
                    name: "add_photo_alternate"
                    size: 20
                    color: "white"
                }
                BusyIndicator {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    visible: screen.viewModel.uploading
                    running: visible
                }
            }
        ]
    }

    Label {
        objectName: "libraryAdminOnly"
        anchors.centerIn: parent
        visible: !screen.viewModel.isOperator
        text: "Admin access required."
    }

    Label {
        objectName: "libraryFailed"
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        visible: screen.viewModel.isOperator && screen.viewModel.failed
        text: screen.viewModel.loadError
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: screen.viewModel.isOperator && !screen.viewModel.failed

        Label {
            Layout.fillWidth: true
            text: "Shared images available to restaurant owners when creating menu items."
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TextField {
                objectName: "librarySearch"
                Layout.preferredWidth: 360
                placeholderText: "Search images"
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
        }

        Label {
            objectName: "libraryEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.viewModel.nothingFound
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "No library images found. Click Add Image to create one."
            wrapMode: Text.WordWrap
        }

        GridView {
            id: grid
            objectName: "libraryGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !screen.viewModel.nothingFound
            clip: true
            readonly property int columns: Math.max(1, Math.ceil((width + 16) / (240 + 16)))
            cellWidth: width / columns
            cellHeight: 350 + 16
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
                    anchors.rightMargin: 16
                    anchors.bottomMargin: 16
                    clip: true
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 4
                        WebSafeImage {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 170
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
                            maximumLineCount: 1
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.leftMargin: 10
                            Layout.rightMargin: 10
                            text: cell.record.category
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: AppColors.primary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.leftMargin: 10
                            Layout.rightMargin: 10
                            text: cell.record.description
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: "#616161"
                            wrapMode: Text.WordWrap
                            maximumLineCount: 5
                            elide: Text.ElideRight
                        }
                        Item { Layout.fillHeight: true }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.margins: 4
                            Item { Layout.fillWidth: true }
                            ToolButton {
                                objectName: "editLibraryImage"
                                enabled: !screen.viewModel.importing
                                contentItem: AppIcon { name: "edit"; size: 20; color: "#616161" }
                                ToolTip.visible: hovered
                                ToolTip.text: "Edit image details"
                                onClicked: detailsDialog.openFor(cell.record)
                            }
                            ToolButton {
                                objectName: "archiveLibraryImage"
                                enabled: !screen.viewModel.importing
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
        font.capitalization: Font.MixedCase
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
        modal: true
        title: editedId.length > 0 ? "Edit Library Image" : "Add Library Image"
        contentItem: ScrollView {
            implicitWidth: 480
            implicitHeight: Math.min(fields.implicitHeight, screen.height * 0.6)
            ColumnLayout {
                id: fields
                width: 480
                spacing: 10
                TextField { id: nameField; objectName: "libraryNameField"; Layout.fillWidth: true; placeholderText: "Name" }
                TextArea {
                    id: descriptionField
                    objectName: "libraryDescriptionField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 96
                    placeholderText: "Description"
                    wrapMode: TextEdit.Wrap
                }
                TextField { id: categoryField; objectName: "libraryCategoryField"; Layout.fillWidth: true; placeholderText: "Category" }
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "libraryDetailsAccept"
                text: detailsDialog.editedId.length > 0 ? "Save Changes" : "Choose Image"
                flat: true
                enabled: nameField.text.trim().length > 0
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: {
            if (editedId.length > 0)
                screen.viewModel.editImage(editedId, nameField.text, descriptionField.text, categoryField.text)
            else
                screen.viewModel.uploadImage(nameField.text, descriptionField.text, categoryField.text)
        }
    }

    AppDialog {
        id: importQuestion
        objectName: "importQuestion"
        font.capitalization: Font.MixedCase
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(520, screen.width - 48)
        modal: true
        title: "Import demo food images?"
        contentItem: Label {
            text: screen.viewModel.importQuestion
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "importConfirm"
                text: "Import"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: screen.viewModel.importDemoPhotos()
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
