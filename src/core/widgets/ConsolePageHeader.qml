import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets

// A console page's app bar: below 1024 px the menu button that opens the console's drawer, the
// title, the page's own buttons (`actions`) and a refresh button.
ToolBar {
    id: bar

    property string title: ""
    property string refreshTip: "Refresh"
    // A page that follows its data live has nothing to refresh.
    property bool refreshable: true
    property alias actions: actionRow.children
    readonly property real windowWidth: Window.window ? Window.window.width : width
    signal refreshClicked()

    background: Rectangle { color: "#5E35B1" }

    RowLayout {
        anchors.fill: parent
        ToolButton {
            objectName: "menuButton"
            visible: bar.windowWidth < 1024
            contentItem: AppIcon { name: "menu"; size: 24; color: "white" }
            onClicked: AdminShellScaffoldKey.openDrawer()
        }
        Label {
            objectName: "pageTitle"
            Layout.fillWidth: true
            Layout.leftMargin: bar.windowWidth < 1024 ? 0 : 16
            text: bar.title
            color: "white"
            font.pixelSize: 20
            elide: Text.ElideRight
        }
        Row {
            id: actionRow
            spacing: 8
            Layout.alignment: Qt.AlignVCenter
        }
        ToolButton {
            objectName: "refreshButton"
            // Kept in place (the bar keeps its height), but neither shown nor pressed.
            enabled: bar.refreshable
            opacity: bar.refreshable ? 1 : 0
            contentItem: AppIcon { name: "refresh"; size: 24; color: "white" }
            ToolTip.visible: hovered
            ToolTip.text: bar.refreshTip
            onClicked: bar.refreshClicked()
        }
    }
}
