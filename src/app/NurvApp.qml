import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design
import core.widgets
import app
import l10n

// The root application once every start gate has passed: theme, language and text scale, the
// banner slots above every routed page, and the router's page.
Page {
    id: nurv
    objectName: "nurvApp"

    // The engine's router; the shell preview hands in its own.
    property var router: AppRouter.router
    readonly property alias viewModel: appModel

    title: "Quelmo Direvoridav"
    Material.theme: appModel.dark ? Material.Dark : Material.Light
    Material.primary: appModel.primary
    Material.accent: appModel.primary
    Material.background: appModel.theme.surface
    Material.foreground: appModel.theme.onSurface
    font.family: appModel.fontFamily
    // The theme's body text, then the text scale on top of it, as for every styled text.
    font.pixelSize: AppTypography.scaled(appModel.theme.textTheme.bodyMedium)

    background: Rectangle {
        color: appModel.theme.background
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.Linear } }
    }

    NurvAppModel { id: appModel }
    // Dialogs, sheets and menus take these colours and keep their texts' case.
    WindowStyle { material: nurv.Material }

    Binding { target: Localization; property: "language"; value: appModel.language }
    Binding { target: AppTypography; property: "scale"; value: appModel.fontSizeScale }
    Binding { target: AppTypography; property: "family"; value: appModel.fontFamily }


    Column {
        id: banners
        objectName: "bannerSlots"
        width: parent.width
        // The update banner, then the announcement banner, each taking no space when idle.
        Item {
            objectName: "updateBannerSlot"
            width: parent.width
            height: childrenRect.height
            UpdateBanner { onStaged: appModel.updateStaged() }
        }
        Item {
            objectName: "announcementBannerSlot"
            width: parent.width
            height: childrenRect.height
            AnnouncementBanner {}
        }
    }

    UpdateDialog {
        id: updateDialog
        onStaged: appModel.updateStaged()
    }
    Connections {
        target: appModel
        function onUpdateOfferDue() { updateDialog.checkAndShow() }
    }
    // The window's first frame starts the update offer's schedule.
    readonly property var shownIn: nurv.Window.window
    onShownInChanged: if (shownIn) appModel.watchFirstFrame(shownIn)

    RouterView {
        objectName: "routerView"
        anchors.top: banners.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        router: nurv.router
    }

    // A tap outside the focused field drops the keyboard focus. The area lies above the pages,
    // whose panes take every press, and passes the press on to what lies under it; a control
    // that takes the tap takes the focus too.
    MouseArea {
        id: focusDrop
        objectName: "focusDrop"
        anchors.fill: parent
        z: 1
        onPressed: (mouse) => {
            const focused = nurv.Window.activeFocusItem
            if (focused && focused !== focusSink
                    && !focused.contains(focused.mapFromItem(focusDrop, mouse.x, mouse.y)))
                focusSink.forceActiveFocus()
            mouse.accepted = false
        }
    }
    Item { id: focusSink; objectName: "focusSink" }

    // Notices of the root itself, over any page, the sign-in page included.
    SnackBar {
        objectName: "rootNotice"
        host: appModel.notices
        z: 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(560, parent.width - 32)
    }
}
