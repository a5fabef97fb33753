import QtQuick
import QtQuick.Controls
import app
import l10n

// Shows the router's current page, inside its shell's frame when it has one. A screen declared
// without a component yet shows a page naming it, inside its shell or the one it names.
Item {
    id: view

    property var router: null
    readonly property var current: router ? router.current : ({})
    readonly property bool inStoreShell: shellOf(current) === "AppShell"
    readonly property bool inOperatorShell: shellOf(current) === "AdminShellScreen"

    // Screen name → QML file, for every screen the catalogue declares with one.
    readonly property var screens: ScreenComponents.byScreen
    // Screen name → the shell its placeholder stands in, for unbuilt pages outside every shell.
    readonly property var placeholderShells: ScreenComponents.placeholderShells

    // The frame a page shows in: its route's shell, or the one its placeholder borrows.
    function shellOf(page) {
        if (page.frame)
            return page.frame
        return page.screen && !screens[page.screen] ? (placeholderShells[page.screen] || "") : ""
    }

    // The page the current location shows, and the key that changes with every navigation.
    property url pageUrl
    property var pageArgs: ({})
    property int shownKey: 0

    function show() {
        const screen = current.screen
        if (!screen)
            return
        const args = current.arguments || {}
        const file = screens[screen]
        if (screen === "ErrorPage") {
            pageUrl = Qt.resolvedUrl("ErrorPage.qml")
            pageArgs = { text: args.text }
        } else if (file) {
            pageUrl = Qt.resolvedUrl(file)
            pageArgs = args
        } else {
            pageUrl = Qt.resolvedUrl("PlaceholderScreen.qml")
            pageArgs = { screenName: screen, arguments: args }
        }
        shownKey = current.key || 0
        if (shellOf(current) === "AppShell" || shellOf(current) === "AdminShellScreen")
            page.source = ""
        else
            page.setSource(pageUrl, pageArgs)
    }

    onCurrentChanged: if ((current.key || 0) !== shownKey) show()
    // The router may have reached the view through a binding while it was being made, and the
    // page shown then is the one to keep.
    Component.onCompleted: {
        if ((current.key || 0) !== shownKey)
            show()
        storeShell.update()
        operatorShell.update()
    }

    // The store's shell holds its page itself and stays while the location moves among its
    // routes. It is compiled on the first store route, not with the sign-in pages.
    Loader {
        id: storeShell
        objectName: "storeShell"
        anchors.fill: parent

        function update() {
            if (!view.inStoreShell)
                source = ""
            else if (!item)
                setSource(view.screens["AppShell"], {
                    router: Qt.binding(() => view.router),
                    pageUrl: Qt.binding(() => view.pageUrl),
                    pageArgs: Qt.binding(() => view.pageArgs),
                    routeKey: Qt.binding(() => view.shownKey),
                    productsLabel: Qt.binding(() => Localization.l10n.products),
                    settingsLabel: Qt.binding(() => Localization.l10n.settings)
                })
        }
    }
    onInStoreShellChanged: storeShell.update()

    // The operator console's frame holds its page the same way.
    Loader {
        id: operatorShell
        objectName: "operatorShell"
        anchors.fill: parent

        function update() {
            if (!view.inOperatorShell)
                source = ""
            else if (!item)
                setSource(view.screens["AdminShellScreen"], {
                    router: Qt.binding(() => view.router),
                    pageUrl: Qt.binding(() => view.pageUrl),
                    pageArgs: Qt.binding(() => view.pageArgs),
                    routeKey: Qt.binding(() => view.shownKey)
                })
        }
    }
    onInOperatorShellChanged: operatorShell.update()

    // The frame of a shell without a screen of its own yet.
    ToolBar {
        id: frame
        objectName: "shellFrame"
        visible: !!view.current.frame && !view.inStoreShell && !view.inOperatorShell
        width: parent.width
        height: visible ? 56 : 0
        Label {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: view.current.frame || ""
        }
    }

    Loader {
        id: page
        objectName: "routedPage"
        anchors.top: frame.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
