import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// One product tile of the desktop till: the picture with its marks over the name, the unit and
// the price. The whole face is one tap target.
AbstractButton {
    id: card

    property var product: null
    property var tapAction: null
    readonly property var face: ProductCards.faceOf(product, width)
    readonly property ShellPalette shades: ShellPalette { dark: card.Material.theme === Material.Dark }

    padding: 0
    opacity: face.opacity
    hoverEnabled: true
    onClicked: if (typeof tapAction === "function") tapAction()

    background: Rectangle {
        radius: 12
        color: card.down ? AppColors.primaryBg : card.shades.card
        border.width: 1
        border.color: card.hovered ? AppColors.primary : card.shades.divider
    }

    contentItem: ColumnLayout {
        spacing: 0

        Rectangle {
            id: picture
            objectName: "cardPicture"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 4
            Layout.bottomMargin: 0
            radius: 9
            color: card.shades.scaffold
            clip: true

            WebSafeImage {
                objectName: "cardImage"
                anchors.fill: parent
                visible: card.face.imageSource.length > 0
                source: card.face.imageSource
                loadingPlaceholder: fittedLogo
                errorReplacement: fittedLogo
            }
            Image {
                objectName: "cardLogo"
                anchors.centerIn: parent
                visible: card.face.imageSource.length === 0
                width: Math.min(parent.width, parent.height) * 0.6
                height: width
                source: visible ? ImageSources.defaultLogo() : ""
                sourceSize.width: width
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
            }
            Component {
                id: fittedLogo
                Image {
                    source: ImageSources.defaultLogo()
                    fillMode: Image.PreserveAspectFit
                }
            }

            // The dietary mark: a bordered square with a dot.
            Rectangle {
                objectName: "dietaryMark"
                visible: card.face.showsMark
                x: card.face.markInset
                y: card.face.markInset
                width: 16
                height: 16
                radius: 2
                color: "white"
                border.width: 1.5
                border.color: card.face.markColor
                Rectangle {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: card.face.markColor
                }
            }
            Text {
                objectName: "specialStar"
                visible: card.face.special
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: card.face.markInset
                text: "⭐"
                font.family: "Noto Color Emoji"
                font.pixelSize: AppTypography.scaled(14)
            }
            Text {
                visible: card.face.compact && card.face.spiceIcon.length > 0
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: card.face.markInset
                text: card.face.spiceIcon
                font.family: "Noto Color Emoji"
                font.pixelSize: AppTypography.scaled(11)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: card.face.compact ? 6 : 10
            spacing: 2

            // The name, followed on its line by the spice icon in the wide tile.
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                // Takes what the line leaves beside the spice icon, never more than the text
                // needs, so a long name wraps and elides inside the tile.
                Label {
                    objectName: "cardName"
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.ceil(implicitWidth) + 1
                    textFormat: Text.PlainText
                    text: card.product ? card.product.name : ""
                    font.pixelSize: AppTypography.scaled(card.face.nameSize)
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: card.face.nameLines
                    elide: Text.ElideRight
                }
                Text {
                    id: spice
                    Layout.alignment: Qt.AlignBottom
                    visible: !card.face.compact && card.face.spiceIcon.length > 0
                    text: card.face.spiceIcon
                    font.family: "Noto Color Emoji"
                    font.pixelSize: AppTypography.scaled(card.face.nameSize)
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                objectName: "cardUnit"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.face.unitLabel
                color: "#94A3B8"
                font.pixelSize: AppTypography.scaled(10)
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            // Wide tile: price and add button on one line.
            RowLayout {
                visible: !card.face.compact
                Layout.fillWidth: true
                spacing: 6
                Label {
                    objectName: "cardPrice"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.face.priceText
                    font.pixelSize: AppTypography.scaled(card.face.priceSize)
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                AddMark {}
            }

            // Compact tile: the price shrunk to fit, the add button below it on the right.
            Label {
                objectName: "compactPrice"
                visible: card.face.compact
                Layout.fillWidth: true
                Layout.preferredHeight: card.face.priceSize + 4
                textFormat: Text.PlainText
                text: card.face.priceText
                font.pixelSize: AppTypography.scaled(card.face.priceSize)
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 7
                HoverHandler { id: priceHover }
                ToolTip.visible: priceHover.hovered
                ToolTip.text: card.face.priceText
            }
            AddMark {
                visible: card.face.compact
                Layout.alignment: Qt.AlignRight
            }
        }
    }

    component AddMark: Rectangle {
        implicitWidth: 32
        implicitHeight: 32
        radius: 16
        color: AppColors.primaryBg
        AppIcon {
            anchors.centerIn: parent
            name: "add"
            size: AppTypography.scaled(20)
            color: AppColors.primary
        }
    }
}
