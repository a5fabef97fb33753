import QtQuick
import QtQuick.Controls

// Shows the router's current page, inside its shell's frame when it has one. A screen not in
// `screens` yet shows a page naming it.
Item {
    id: view

    property var router: null
    readonly property var current: router ? router.current : ({})

    // Screen name → QML file, as each screen joins the build.
    readonly property var screens: ({
        "LoadingGuard": "LoadingGuard.qml",
        "ErrorPage": "ErrorPage.qml",
        "LoginScreen": "qrc:/qt/qml/features/auth/screens/LoginScreen.qml",
        "HotelSelectorScreen": "qrc:/qt/qml/features/hotels/screens/HotelSelectorScreen.qml",
    })

    function show() {
        const screen = current.screen
        if (!screen)
            return
        const args = current.arguments || {}
        const file = screens[screen]
        if (screen === "ErrorPage")
            page.setSource(file, { text: args.text })
        else if (file)
            page.setSource(file, args)
        else
            page.setSource("PlaceholderScreen.qml", { screenName: screen, arguments: args })
    }

    onCurrentChanged: if ((current.key || 0) !== page.shownKey) { page.shownKey = current.key || 0; show() }
    Component.onCompleted: { page.shownKey = current.key || 0; show() }

    // The shell's frame (its own screen joins the build later); it stays while the location
    // moves among the shell's routes.
    ToolBar {
        id: frame
        objectName: "shellFrame"
        visible: !!view.current.frame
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
        property int shownKey: 0
        anchors.top: frame.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
