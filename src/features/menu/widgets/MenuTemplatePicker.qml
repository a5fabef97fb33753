import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.menu

// "Change Menu Template": one row per template and a live sample of the current choice in its
// own theme. Says `saved` with the key when a save went through; Cancel says nothing.
AppDialog {
    id: picker

    property string storeId: ""
    property string restaurantName: ""
    property string initialTemplate: "organic"
    property string logoPath: ""
    property bool darkApp: false

    signal saved(string key)

    readonly property MenuTemplatePickerModel viewModel: MenuTemplatePickerModel {
        storeId: picker.storeId
        initialTemplate: picker.initialTemplate
        onSaved: (key) => { picker.saved(key); picker.close() }
    }
    readonly property var sample: MenuDesigns.of(viewModel.choice)

    title: "Change Menu Template"
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 700, 640 + 48)
    height: Math.min(parent ? parent.height - 32 : 760, implicitHeight)
    closePolicy: viewModel.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    Material.theme: darkApp ? Material.Dark : Material.Light
    Material.accent: AppColors.primary
    Material.primary: AppColors.primary
    Overlay.modal: ModalDim { dark: picker.darkApp }
    font.family: AppTypography.family

    onAboutToShow: viewModel.reset()

    contentItem: Flickable {
        objectName: "templatePickerScroll"
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: "Choose a design. Your existing QR link and menu items stay the same."
                wrapMode: Text.Wrap
            }

            Repeater {
                model: MenuDesigns.all
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    objectName: "templateRow_" + modelData.key
                    Layout.fillWidth: true
                    enabled: !picker.viewModel.saving
                    onClicked: picker.viewModel.choose(modelData.key)
                    contentItem: RowLayout {
                        spacing: 12
                        RadioButton {
                            checked: picker.viewModel.choice === row.modelData.key
                            enabled: row.enabled
                            onToggled: picker.viewModel.choose(row.modelData.key)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { text: row.modelData.label; font.bold: true; Layout.fillWidth: true; elide: Text.ElideRight }
                            Label {
                                text: row.modelData.description
                                opacity: 0.7
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                            }
                        }
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: row.modelData.page
                            border.color: row.modelData.outline
                            AppIcon { anchors.centerIn: parent; name: "restaurant_menu"; size: 22; color: row.modelData.text }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "templateSample"
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: sampleColumn.implicitHeight + 24
                radius: picker.sample.cardRadius
                color: picker.sample.page
                Material.theme: picker.sample.dark ? Material.Dark : Material.Light
                Material.accent: picker.sample.accent

                ColumnLayout {
                    id: sampleColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 12
                    MenuHeader {
                        Layout.fillWidth: true
                        title: picker.restaurantName
                        logoPath: picker.logoPath
                        subtitle: "Freshly prepared for you."
                        templateKey: picker.viewModel.choice
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 76
                        radius: picker.sample.cardRadius
                        color: picker.sample.card
                        border.width: picker.sample.cardBorder ? 1 : 0
                        border.color: picker.sample.outline
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 12
                            AppIcon { name: "restaurant"; size: 32; color: picker.sample.accent }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    text: "Paneer Bowl"
                                    color: picker.sample.text
                                    font.bold: true
                                    font.pixelSize: 16
                                    font.family: picker.sample.headingFamily.length > 0 ? picker.sample.headingFamily : AppTypography.family
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: "Freshly prepared with aromatic spices."
                                    color: picker.sample.muted
                                    elide: Text.ElideRight
                                }
                            }
                            Text { text: "₹120"; color: picker.sample.text; font.bold: true; font.pixelSize: 16 }
                        }
                    }
                }
            }

            Label {
                objectName: "templateSaveError"
                Layout.fillWidth: true
                visible: picker.viewModel.saveError.length > 0
                text: picker.viewModel.saveError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#DC2626"
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            text: "Cancel"
            flat: true
            enabled: !picker.viewModel.saving
            onClicked: picker.close()
        }
        ActionButton {
            objectName: "saveTemplateButton"
            text: picker.viewModel.saving ? "Saving..." : "Save Template"
            highlighted: true
            writer: picker.viewModel
            write: "saveTemplate"
            dialog: picker
            onClicked: picker.viewModel.save()
        }
    }
}
