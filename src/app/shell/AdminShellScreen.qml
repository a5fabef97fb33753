import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.routing
import core.widgets
import app.shell
import features.billing
import features.super_admin

// The operator console's frame: a side bar from 1024 px, a drawer below it that the pages open
// from their own bars. It decides nothing about who may be here: the route table does.
Page {
    id: shell
    objectName: "adminShell"
    font.capitalization: Font.MixedCase

    property var router: null
    property url pageUrl
    property var pageArgs: ({})
    property int routeKey: 0

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool wide: ResponsiveHelper.isDesktop(windowWidth)
    readonly property string location: router ? router.location.split("?")[0] : ""
    readonly property var navItems: [
        { icon: "dashboard", label: "Dashboard", route: SuperAdminRoutes.dashboard },
        { icon: "people", label: "Users", route: SuperAdminRoutes.users },
        { icon: "analytics", label: "Analytics", route: PlannedRoutes.operatorAnalytics },
        { icon: "bug_report", label: "Errors", route: PlannedRoutes.operatorErrors },
        { icon: "speed", label: "Performance", route: PlannedRoutes.operatorPerformance },
        { icon: "attach_money", label: "User Costs", route: PlannedRoutes.operatorUserCosts },
        { icon: "admin_panel_settings", label: "Manage Admins", route: SuperAdminRoutes.manageAdmins },
        { icon: "notifications", label: "Notifications", route: PlannedRoutes.operatorNotifications },
        { icon: "support_agent", label: "Support", route: PlannedRoutes.operatorSupport },
        { icon: "thumb_up_off_alt", label: "NPS Survey", route: PlannedRoutes.operatorNps },
        { icon: "collections", label: "Library", route: PlannedRoutes.operatorImageLibrary }
    ]

    // Only the console's own pages: on the way out the frame may still hear the next page's change.
    function showPage() {
        if (pageUrl.toString().length > 0 && router && router.current.frame === "AdminShellScreen")
            page.setSource(pageUrl, pageArgs)
        else
            page.source = ""
    }
    function go(route) { drawer.close(); Navigator.go(route) }
    function logout() { drawer.close(); signOutDialog.request() }

    onRouteKeyChanged: showPage()
    Component.onCompleted: showPage()
    onWideChanged: if (wide) drawer.close()

    ShellPalette { id: shellPalette; dark: shell.Material.theme === Material.Dark }

    component Header: ColumnLayout {
        spacing: 2
        RowLayout {
            spacing: 8
            AppIcon { name: "admin_panel_settings"; size: 28; color: "#4F46E5" }
            Label { text: "Super Admin"; font.pixelSize: 18; font.bold: true }
        }
        Label { text: "Full Access"; font.pixelSize: 12; color: "#757575" }
    }

    component NavList: ListView {
        id: list
        property bool compact: true
        model: shell.navItems
        interactive: contentHeight > height
        clip: true
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            readonly property bool selected: shell.location === modelData.route
            objectName: "adminNav_" + modelData.label.replace(/ /g, "")
            width: ListView.view.width
            height: list.compact ? 40 : 48
            highlighted: selected
            background: Rectangle { radius: 8; color: entry.selected ? "#EEF2FF" : "transparent" }
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: entry.modelData.icon; size: 20; color: entry.selected ? "#4F46E5" : "#616161" }
                Label {
                    Layout.fillWidth: true
                    text: entry.modelData.label
                    font.bold: entry.selected
                    color: entry.selected ? "#4F46E5" : shellPalette.text
                }
            }
            onClicked: shell.go(entry.modelData.route)
        }
    }

    // The side bar, from 1024 px.
    Rectangle {
        id: sideBar
        objectName: "adminSideBar"
        visible: shell.wide
        width: visible ? 220 : 0
        height: parent.height
        color: shellPalette.card
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Header {}
            NavList { Layout.fillWidth: true; Layout.fillHeight: true }
            Button {
                objectName: "backToRestaurant"
                Layout.fillWidth: true
                flat: true
                text: "Back to Restaurant"
                onClicked: shell.go(BillingRoutes.billing)
            }
            Button {
                objectName: "adminLogout"
                Layout.fillWidth: true
                text: "Logout"
                palette.buttonText: "#DC2626"
                onClicked: shell.logout()
            }
        }
    }
    Rectangle { visible: shell.wide; x: sideBar.width; width: 1; height: parent.height; color: shellPalette.divider }

    Loader {
        id: page
        objectName: "routedPage"
        anchors.left: sideBar.right
        anchors.leftMargin: shell.wide ? 1 : 0
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
    // The pages ask for the drawer from their bars; in the wide layout there is none to open.
    Connections {
        target: AdminShellScaffoldKey
        function onDrawerRequested() { if (!shell.wide) drawer.open() }
    }

    Drawer {
        id: drawer
        objectName: "adminDrawer"
        font.capitalization: Font.MixedCase
        width: 280
        height: shell.height
        interactive: !shell.wide
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Header { Layout.topMargin: 12 }
            NavList { compact: false; Layout.fillWidth: true; Layout.fillHeight: true }
            Rectangle { Layout.fillWidth: true; height: 1; color: shellPalette.divider }
            ItemDelegate {
                objectName: "drawerBackToRestaurant"
                Layout.fillWidth: true
                text: "Back to Restaurant"
                onClicked: shell.go(BillingRoutes.billing)
            }
            ItemDelegate {
                objectName: "drawerLogout"
                Layout.fillWidth: true
                text: "Logout"
                palette.text: "#DC2626"
                onClicked: shell.logout()
            }
        }
    }

    SignOutDialog {
        id: signOutDialog
        objectName: "signOutDialog"
        shades: shellPalette
    }
}
