import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import app

// The root application once every start gate has passed: theme, language and text scale, the
// banner slots above every routed page, and the router's page.
Page {
    id: nurv

    // Set from the user's settings as they join the build.
    property string language: "en"
    property real fontSizeScale: 1.0
    readonly property var router: AppRouter.router

    title: "Quelmo Direvoridav"
    Material.theme: Material.System
    font.pixelSize: 14 * fontSizeScale
    font.family: "Inter"

    Binding { target: Localization; property: "language"; value: nurv.language }

    // A tap that no control takes drops the keyboard focus.
    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => { focusSink.forceActiveFocus(); mouse.accepted = false }
    }
    Item { id: focusSink }

    Column {
        id: banners
        objectName: "bannerSlots"
        width: parent.width
        // The update banner, then the announcement banner, each taking no space when idle.
        Item { objectName: "updateBannerSlot"; width: parent.width; height: childrenRect.height }
        Item { objectName: "announcementBannerSlot"; width: parent.width; height: childrenRect.height }
    }

    RouterView {
        objectName: "routerView"
        anchors.top: banners.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        router: nurv.router
    }
}
