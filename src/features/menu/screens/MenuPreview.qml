import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets
import features.menu

// What guests see of the menu, grouped by category, in the template's colours over its
// background.
MenuTemplateBackground {
    id: preview

    property QrMenuScreenModel viewModel: null
    readonly property var design: MenuDesigns.of(templateKey)
    readonly property string headingFamily: design.headingFamily

    implicitHeight: Math.max(body.implicitHeight + 24, 120)

    BusyIndicator {
        anchors.centerIn: parent
        visible: preview.viewModel && preview.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Text {
        objectName: "menuPreviewNotice"
        anchors.centerIn: parent
        visible: text.length > 0
        text: preview.viewModel ? preview.viewModel.previewNotice : ""
        color: preview.design.muted
        textFormat: Text.PlainText
    }

    ColumnLayout {
        id: body
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10

        Repeater {
            model: preview.viewModel ? preview.viewModel.groups : []
            delegate: ColumnLayout {
                id: group
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "menuPreviewCategory"
                    Layout.topMargin: 6
                    text: group.modelData.category
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: Font.ExtraBold
                    font.family: preview.headingFamily.length > 0 ? preview.headingFamily : Qt.application.font.family
                    color: preview.design.text
                }
                Repeater {
                    model: group.modelData.items
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        readonly property bool veg: preview.viewModel.isVegetarian(modelData.dietaryTag)
                        readonly property color dietColour: veg ? "#2E7D32" : "#C62828"
                        Layout.fillWidth: true
                        implicitHeight: 96
                        radius: preview.design.cardRadius
                        color: preview.design.card
                        border.width: 1
                        border.color: preview.design.outline

                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 12
                            Rectangle {
                                implicitWidth: 72
                                implicitHeight: 72
                                radius: 10
                                color: "#E8F4EA"
                                clip: true
                                readonly property bool hasImage: card.modelData.imageUrl !== undefined
                                    && card.modelData.imageUrl !== null && ImageSources.supports(card.modelData.imageUrl)
                                WebSafeImage {
                                    anchors.fill: parent
                                    visible: parent.hasImage
                                    source: parent.hasImage ? card.modelData.imageUrl : ""
                                    errorReplacement: Component {
                                        Item { AppIcon { anchors.centerIn: parent; name: "restaurant"; size: 30; color: card.dietColour } }
                                    }
                                }
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: !parent.hasImage
                                    name: "restaurant"
                                    size: 30
                                    color: card.dietColour
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 4
                                    AppIcon {
                                        visible: card.modelData.dietaryTag !== "none"
                                        name: card.veg ? "eco" : "rice_bowl"
                                        size: 16
                                        color: card.dietColour
                                    }
                                    Text {
                                        objectName: "menuPreviewName"
                                        Layout.fillWidth: true
                                        text: card.modelData.name
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.bold: true
                                        font.pixelSize: 16
                                        font.family: preview.headingFamily.length > 0 ? preview.headingFamily : Qt.application.font.family
                                        color: preview.design.text
                                    }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    visible: text.length > 0
                                    text: card.modelData.descriptionEn ? card.modelData.descriptionEn : ""
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    color: preview.design.muted
                                }
                            }
                            Text {
                                text: preview.viewModel.priceText(card.modelData.price)
                                font.weight: Font.ExtraBold
                                font.pixelSize: 16
                                color: preview.design.text
                            }
                        }
                    }
                }
            }
        }
    }
}
