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

    // The list makes only the rows in sight: a menu of thousands opens as fast as one of ten.
    property real maximumHeight: 640
    implicitHeight: Math.max(Math.min(rows.contentHeight + 24, maximumHeight), 120)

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

    ListView {
        id: rows
        objectName: "menuPreviewRows"
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        model: preview.viewModel ? preview.viewModel.previewRows : null
        delegate: Item {
            id: row
            required property var record
            width: ListView.view.width
            height: record.heading ? heading.implicitHeight : card.implicitHeight
            Text {
                id: heading
                objectName: "menuPreviewCategory"
                width: parent.width
                visible: row.record.heading
                topPadding: 6
                text: row.record.category
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                font.family: preview.headingFamily.length > 0 ? preview.headingFamily : Qt.application.font.family
                color: preview.design.text
            }
            MenuPreviewCard {
                id: card
                width: parent.width
                visible: !row.record.heading
                product: row.record.product
            }
        }
    }

    component MenuPreviewCard: Rectangle {
        id: card
        required property var product
        readonly property bool veg: preview.viewModel.isVegetarian(product.dietaryTag)
        readonly property color dietColour: veg ? "#2E7D32" : "#C62828"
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
                readonly property bool hasImage: card.product.imageUrl !== undefined
                    && card.product.imageUrl !== null && ImageSources.supports(card.product.imageUrl)
                WebSafeImage {
                    anchors.fill: parent
                    visible: parent.hasImage
                    source: parent.hasImage ? card.product.imageUrl : ""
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
                        visible: card.product.dietaryTag !== "none"
                        name: card.veg ? "eco" : "rice_bowl"
                        size: 16
                        color: card.dietColour
                    }
                    Text {
                        objectName: "menuPreviewName"
                        Layout.fillWidth: true
                        text: card.product.name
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
                    text: card.product.descriptionEn ? card.product.descriptionEn : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: preview.design.muted
                }
            }
            Text {
                text: preview.viewModel.priceText(card.product.price)
                font.weight: Font.ExtraBold
                font.pixelSize: 16
                color: preview.design.text
            }
        }
    }
}
