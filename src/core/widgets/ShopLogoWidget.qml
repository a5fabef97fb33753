import QtQuick
import core.design
import core.widgets

// The store's logo in a clipped square; without one, the default logo on white inside a
// primary square, and without that, a white restaurant glyph on the primary colour.
Item {
    id: root

    property string logoPath: ""
    property real size: 36
    property real cornerRadius: 8
    property real fallbackIconSize: 20

    readonly property int kind: ImageSources.kindOf(logoPath)
    // What loads; a page may give its own address for the same logo.
    property url logoUrl: ImageSources.urlFor(logoPath)
    // The logo's own image: loading, ready or failed.
    readonly property alias status: logo.status

    width: size
    height: size

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.kind === ImageSources.None ? AppColors.primary : "transparent"
        clip: true

        Image {
            id: logo
            objectName: "shopLogoImage"
            anchors.fill: parent
            source: root.logoUrl
            sourceSize.width: root.size
            sourceSize.height: root.size
            fillMode: Image.PreserveAspectCrop
            asynchronous: root.kind === ImageSources.Network
            visible: status === Image.Ready
        }

        Loader {
            anchors.fill: parent
            active: logo.status !== Image.Ready && logo.status !== Image.Loading
            sourceComponent: fallback
        }
    }

    Component {
        id: fallback
        Rectangle {
            objectName: "shopLogoFallback"
            radius: root.cornerRadius
            color: fallbackLogo.status === Image.Ready ? "white" : AppColors.primary
            Image {
                id: fallbackLogo
                anchors.fill: parent
                source: ImageSources.defaultLogo()
                fillMode: Image.PreserveAspectFit
                visible: status === Image.Ready
            }
            AppIcon {
                anchors.centerIn: parent
                visible: fallbackLogo.status !== Image.Ready
                name: "restaurant"
                size: root.fallbackIconSize
                color: "white"
            }
        }
    }
}
