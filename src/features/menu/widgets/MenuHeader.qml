import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import core.widgets
import features.menu

// The banner at the top of a guest menu: the optional hero photo, the logo (else the accent
// avatar), the restaurant's name in its title box and the subtitle, over the template's
// background. Draws its inputs; reads nothing.
Item {
    id: header

    property string title: ""
    property string logoPath: ""
    property string heroImage: ""
    property string subtitle: ""
    property string templateKey: "organic"

    readonly property MenuHeaderModel model: MenuHeaderModel {
        title: header.title
        logoPath: header.logoPath
        heroImage: header.heroImage
        templateKey: header.templateKey
    }
    readonly property var colours: model.palette
    readonly property color gold: "#F5B642"
    readonly property color paleGold: "#F6D18A"
    readonly property color deepGold: "#E8B75E"

    implicitHeight: content.implicitHeight + 40

    Rectangle {
        id: box
        anchors.fill: parent
        radius: header.colours.titleBoxRadius
        color: header.colours.page
        clip: true

        MenuTemplateBackground {
            anchors.fill: parent
            templateKey: header.templateKey
        }

        AppIcon {
            x: 14; y: 14
            name: "restaurant_menu"
            size: 26
            color: header.colours.accent
        }
        AppIcon {
            id: sparkle
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 14
            name: "auto_awesome"
            size: 24
            color: header.paleGold
        }
        AppIcon {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.top: sparkle.bottom
            anchors.topMargin: 10
            name: "flatware"
            size: 56
            color: header.deepGold
            opacity: 0.8
        }

        Column {
            id: content
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            Item {
                objectName: "menuHeaderHero"
                visible: header.model.showsHero
                width: parent.width
                height: visible ? 150 : 0
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: header.colours.card
                    clip: true
                    WebSafeImage {
                        anchors.fill: parent
                        source: header.model.showsHero ? header.heroImage : ""
                        errorReplacement: Component {
                            Item {
                                objectName: "menuHeaderHeroBroken"
                                AppIcon {
                                    anchors.centerIn: parent
                                    name: "broken_image"
                                    size: 40
                                    color: header.colours.muted
                                }
                            }
                        }
                    }
                }
            }

            Item {
                objectName: "menuHeaderLogo"
                width: 76
                height: 76
                anchors.horizontalCenter: parent.horizontalCenter

                Component {
                    id: avatar
                    Rectangle {
                        objectName: "menuHeaderAvatar"
                        radius: 38
                        color: header.colours.accent
                        AppIcon {
                            anchors.centerIn: parent
                            name: "restaurant"
                            size: 36
                            color: header.colours.onAccent
                        }
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: !header.model.triesLogo
                    sourceComponent: avatar
                }
                Item {
                    anchors.fill: parent
                    visible: header.model.triesLogo
                    WebSafeImage {
                        id: logoImage
                        objectName: "menuHeaderLogoImage"
                        anchors.fill: parent
                        source: header.model.triesLogo ? header.logoPath : ""
                        errorReplacement: avatar
                    }
                    // Rounds the cropped photo: the corners outside the circle take the page colour.
                    Shape {
                        anchors.fill: parent
                        visible: !logoImage.failed
                        ShapePath {
                            fillColor: header.colours.page
                            strokeColor: "transparent"
                            fillRule: ShapePath.OddEvenFill
                            startX: 0; startY: 0
                            PathLine { x: 76; y: 0 }
                            PathLine { x: 76; y: 76 }
                            PathLine { x: 0; y: 76 }
                            PathLine { x: 0; y: 0 }
                            PathMove { x: 76; y: 38 }
                            PathArc { x: 0; y: 38; radiusX: 38; radiusY: 38 }
                            PathArc { x: 76; y: 38; radiusX: 38; radiusY: 38 }
                        }
                    }
                }
                AppIcon {
                    objectName: "menuHeaderBadge"
                    x: 54
                    y: -8
                    name: "workspace_premium"
                    size: 28
                    color: header.gold
                }
            }

            Rectangle {
                objectName: "menuHeaderTitleBox"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, titleText.implicitWidth + 40)
                height: titleText.height + 20
                radius: header.colours.titleBoxRadius
                color: header.colours.titleBox
                border.width: 1
                border.color: header.colours.outline

                Rectangle {
                    objectName: "menuHeaderGlow"
                    visible: header.model.glows
                    anchors.fill: parent
                    anchors.margins: -4
                    z: -1
                    radius: parent.radius + 4
                    color: "transparent"
                    border.width: 4
                    border.color: Qt.rgba(0xF5 / 255, 0xB6 / 255, 0x42 / 255, 0.35)
                }

                Text {
                    id: titleText
                    objectName: "menuHeaderTitle"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, content.width - 40)
                    text: header.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 28
                    font.weight: Font.ExtraBold
                    font.family: header.colours.headingFamily.length > 0 ? header.colours.headingFamily : Qt.application.font.family
                    color: header.colours.text
                }
            }

            Text {
                objectName: "menuHeaderSubtitle"
                width: parent.width
                text: header.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 15
                font.italic: true
                color: header.colours.muted
            }

            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "restaurant"
                size: 22
                color: header.gold
            }
        }
    }
}
