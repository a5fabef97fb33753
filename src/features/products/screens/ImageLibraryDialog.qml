import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.products

// The shared image library: a grid of the photos with a search and a category filter;
// operators add and remove photos. In selection mode each card's "Use Image" closes the dialog
// with that entry (`chosen`).
AppDialog {
    id: dialog

    property bool selectionMode: false
    readonly property ImageLibraryDialogModel viewModel: ImageLibraryDialogModel { selectionMode: dialog.selectionMode }
    readonly property ShellPalette shades: ShellPalette { dark: dialog.Material.theme === Material.Dark }
    property var chosenEntry: null
    signal chosen(var entry)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(980, (parent ? parent.width : 980) - 32)
    height: Math.min(720, (parent ? parent.height : 720) - 32)
    modal: true
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    padding: 20
    Material.accent: AppColors.primary

    onClosed: dialog.chosen(dialog.chosenEntry)

    Label {
        anchors.centerIn: parent
        visible: dialog.viewModel.failed
        text: "Could not load image library."
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14
        visible: !dialog.viewModel.failed

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Label {
                Layout.fillWidth: true
                text: "Library"
                font.pixelSize: AppTypography.scaled(22)
                font.weight: Font.Bold
            }
            ActionButton {
                objectName: "addLibraryImage"
                visible: dialog.viewModel.isOperator
                writer: dialog.viewModel
                write: "addImage"
                text: "Add Image"
                icon.name: ""
                contentItem: RowLayout {
                    spacing: 6
                    BusyIndicator { visible: dialog.viewModel.uploading; running: visible; implicitWidth: 18; implicitHeight: 18 }
                    AppIcon { visible: !dialog.viewModel.uploading; name: "add_photo_alternate"; size: 18; color: AppColors.primary }
                    Label { text: "Add Image"; color: AppColors.primary }
                }
                onClicked: detailsDialog.open()
            }
            ToolButton {
                objectName: "closeLibrary"
                contentItem: AppIcon { name: "close"; size: 22; color: dialog.shades.text }
                ToolTip.visible: hovered
                ToolTip.text: "Close"
                onClicked: dialog.close()
            }
        }

        Label {
            objectName: "libraryUploadError"
            Layout.fillWidth: true
            visible: dialog.viewModel.uploadError.length > 0
            text: dialog.viewModel.uploadError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: "#DC2626"
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TextField {
                objectName: "librarySearch"
                Layout.preferredWidth: 300
                placeholderText: "Search library"
                leftPadding: 36
                onTextChanged: dialog.viewModel.searchText = text
                AppIcon { name: "search"; size: 20; anchors.left: parent.left; anchors.leftMargin: 8; anchors.verticalCenter: parent.verticalCenter; color: Material.hintTextColor }
            }
            ComboBox {
                objectName: "libraryCategory"
                Layout.preferredWidth: 220
                model: dialog.viewModel.categories
                currentIndex: dialog.viewModel.categories.indexOf(dialog.viewModel.effectiveCategory)
                onActivated: index => dialog.viewModel.selectCategory(dialog.viewModel.categories[index])
            }
            Item { Layout.fillWidth: true }
        }

        Label {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: dialog.viewModel.nothingFound
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "No library images found."
        }

        GridView {
            id: grid
            objectName: "libraryGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !dialog.viewModel.nothingFound
            clip: true
            readonly property int columns: Math.max(1, Math.ceil((width + 14) / (220 + 14)))
            cellWidth: width / columns
            cellHeight: 285 + 14
            model: dialog.viewModel.entries
            delegate: Item {
                id: cell
                required property var record
                width: grid.cellWidth
                height: grid.cellHeight
                Rectangle {
                    anchors.fill: parent
                    anchors.rightMargin: 14
                    anchors.bottomMargin: 14
                    radius: 12
                    color: dialog.shades.scaffold
                    border.color: dialog.shades.divider
                    clip: true
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 6
                        WebSafeImage {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 150
                            fillMode: Image.PreserveAspectCrop
                            source: cell.record.imageUrl
                        }
                        Label {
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
                            text: cell.record.description
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                            opacity: 0.7
                        }
                        Item { Layout.fillHeight: true }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.margins: 6
                            Button {
                                objectName: "useImage"
                                Layout.fillWidth: true
                                visible: dialog.viewModel.selectionMode
                                text: "Use Image"
                                highlighted: true
                                onClicked: {
                                    dialog.chosenEntry = dialog.viewModel.entry(cell.record.id)
                                    dialog.close()
                                }
                            }
                            ToolButton {
                                visible: dialog.viewModel.isOperator
                                contentItem: AppIcon { name: "delete"; size: 20; color: "#DC2626" }
                                ToolTip.visible: hovered
                                ToolTip.text: "Remove from library"
                                onClicked: dialog.viewModel.removeImage(cell.record.id)
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: detailsDialog
        objectName: "libraryDetailsDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 520
        modal: true
        title: "Add Library Image"
        onOpened: { nameField.text = ""; descriptionField.text = ""; categoryField.text = "" }
        contentItem: ColumnLayout {
            spacing: 10
            TextField { id: nameField; Layout.preferredWidth: 480; placeholderText: "Name" }
            TextArea { id: descriptionField; Layout.preferredWidth: 480; Layout.preferredHeight: 80; placeholderText: "Description" }
            TextField { id: categoryField; Layout.preferredWidth: 480; placeholderText: "Category" }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            ActionButton {
                objectName: "chooseLibraryImage"
                text: "Choose Image"
                flat: true
                writer: dialog.viewModel
                write: "addImage"
                dialog: detailsDialog
                allowed: nameField.text.trim().length > 0
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: dialog.viewModel.addImage(nameField.text, descriptionField.text, categoryField.text)
    }
}
