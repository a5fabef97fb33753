import QtQuick
import QtQuick.Controls
import core.widgets

// An image from the program's assets or from the network. While network bytes arrive it shows
// the loading placeholder (or a small spinner); on any failure the error replacement (or the
// default restaurant logo).
Item {
    id: root

    property string source: ""
    property int fillMode: Image.PreserveAspectCrop
    property Component errorReplacement: null
    property Component loadingPlaceholder: null

    readonly property bool failed: image.status === Image.Error || (root.source.length > 0 && image.source == "")
    readonly property bool loading: image.status === Image.Loading

    Image {
        id: image
        anchors.fill: parent
        source: ImageSources.urlFor(root.source)
        sourceSize.width: root.width
        sourceSize.height: root.height
        fillMode: root.fillMode
        asynchronous: true
        visible: status === Image.Ready
    }

    Loader {
        anchors.fill: parent
        active: root.loading
        sourceComponent: root.loadingPlaceholder ? root.loadingPlaceholder : spinner
    }
    Component {
        id: spinner
        Item {
            BusyIndicator { anchors.centerIn: parent; width: 20; height: 20; running: root.loading }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.failed
        sourceComponent: root.errorReplacement ? root.errorReplacement : defaultLogo
    }
    Component {
        id: defaultLogo
        Image {
            source: ImageSources.defaultLogo()
            fillMode: Image.PreserveAspectFit
        }
    }
}
