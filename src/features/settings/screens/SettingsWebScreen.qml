import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.routing
import core.widgets
import features.permissions
import features.settings

// "/settings/:tab": the settings workspace. The side navigation (an icon strip when narrow)
// lists the tabs the user may open; the selected tab's body edits the workspace's fields, which
// one Save writes together. Moving between tabs keeps the page and what was typed.
Page {
    id: screen
    objectName: "settingsWebScreen"

    property string tab: "general"
    // The shell hands a move between tabs to this page instead of making it again.
    readonly property bool keepsState: true

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property SettingsWebScreenModel viewModel: SettingsWebScreenModel { tab: screen.tab }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool narrow: width < 1024
    readonly property var selected: viewModel.selectedTab

    background: Rectangle { color: screen.shades.scaffold }

    function navigateToTab(name) {
        const tabs = viewModel.visibleTabs
        for (let i = 0; i < tabs.length; ++i)
            if (tabs[i].name === name)
                Navigator.go(tabs[i].path)
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved
        running: visible
    }

    // Narrow: the tab's title, Save and the strip of tab icons.
    ToolBar {
        id: narrowBar
        objectName: "settingsNarrowBar"
        visible: screen.viewModel.resolved && screen.narrow
        width: parent.width
        height: visible ? 56 : 0
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            ToolButton {
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                onClicked: Navigator.go("/dashboard")
            }
            Label {
                Layout.fillWidth: true
                text: screen.selected.title
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: screen.shades.text
                elide: Text.ElideRight
            }
            Button {
                objectName: "settingsNarrowSave"
                visible: screen.selected.hasSave
                flat: true
                text: screen.viewModel.saving ? "Saving..." : "Save"
                enabled: screen.viewModel.canSave
                onClicked: screen.viewModel.save()
            }
        }
    }
    ListView {
        id: iconStrip
        objectName: "settingsIconStrip"
        visible: screen.viewModel.resolved && screen.narrow
        anchors.top: narrowBar.bottom
        width: parent.width
        height: visible ? 56 : 0
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 12
        model: screen.viewModel.visibleTabs
        delegate: ToolButton {
            id: stripEntry
            required property var modelData
            objectName: "settingsStrip_" + modelData.name
            readonly property bool current: modelData.name === screen.selected.name
            width: 44
            height: 44
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            background: Rectangle {
                radius: 10
                color: stripEntry.current ? AppColors.primaryBg : "transparent"
                border.color: stripEntry.current ? AppColors.primary : screen.shades.divider
            }
            contentItem: AppIcon { name: stripEntry.modelData.icon; size: 22; color: stripEntry.current ? AppColors.primary : screen.shades.secondaryText }
            ToolTip.visible: hovered
            ToolTip.text: modelData.label
            onClicked: screen.navigateToTab(modelData.name)
        }
        // The store's network, as the side navigation offers it.
        footer: Item {
            width: networkEntry.visible ? 52 : 0
            height: 56
            ToolButton {
                id: networkEntry
                objectName: "settingsStrip_network"
                visible: screen.viewModel.isOwner
                x: 8
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                background: Rectangle { radius: 10; color: "transparent"; border.color: screen.shades.divider }
                contentItem: AppIcon { name: "lan"; size: 22; color: screen.shades.secondaryText }
                ToolTip.visible: hovered
                ToolTip.text: "Store Network"
                onClicked: Navigator.go(SettingsRoutes.network)
            }
        }
    }

    // Wide: the side navigation.
    Rectangle {
        id: sideNav
        objectName: "settingsSideNav"
        visible: screen.viewModel.resolved && !screen.narrow
        width: visible ? 220 : 0
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: screen.shades.card
        border.color: screen.shades.divider

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 4
            Label {
                text: "Settings"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: screen.shades.secondaryText
                Layout.bottomMargin: 8
            }
            Repeater {
                model: screen.viewModel.visibleTabs
                delegate: ItemDelegate {
                    id: navEntry
                    required property var modelData
                    objectName: "settingsNav_" + modelData.name
                    readonly property bool current: modelData.name === screen.selected.name
                    Layout.fillWidth: true
                    height: 44
                    background: Rectangle { radius: 8; color: navEntry.current ? AppColors.primary : "transparent" }
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon { name: navEntry.modelData.icon; size: 20; color: navEntry.current ? "white" : screen.shades.text }
                        Label {
                            Layout.fillWidth: true
                            text: navEntry.modelData.label
                            color: navEntry.current ? "white" : screen.shades.text
                        }
                    }
                    onClicked: screen.navigateToTab(modelData.name)
                }
            }
            // The store's network lives beside the workspace: the owner opens it here.
            ItemDelegate {
                objectName: "settingsNav_network"
                visible: screen.viewModel.isOwner
                Layout.fillWidth: true
                height: 44
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "lan"; size: 20; color: screen.shades.text }
                    Label { Layout.fillWidth: true; text: "Store Network"; color: screen.shades.text }
                }
                onClicked: Navigator.go(SettingsRoutes.network)
            }
            Item { Layout.fillHeight: true }
            ItemDelegate {
                objectName: "settingsLogOut"
                Layout.fillWidth: true
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "logout"; size: 20; color: screen.shades.text }
                    Label { Layout.fillWidth: true; text: "Log Out"; color: screen.shades.text }
                }
                onClicked: screen.viewModel.signOut()
            }
        }
    }

    ColumnLayout {
        id: main
        visible: screen.viewModel.resolved
        anchors.top: screen.narrow ? iconStrip.bottom : parent.top
        anchors.bottom: parent.bottom
        anchors.left: sideNav.right
        anchors.right: parent.right
        spacing: 0

        // Wide: the breadcrumb and Save.
        RowLayout {
            visible: !screen.narrow
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 8
            Label {
                objectName: "settingsBreadcrumb"
                Layout.fillWidth: true
                text: "Home  ›  Settings  ›  " + screen.selected.label
                color: screen.shades.secondaryText
            }
            Button {
                objectName: "settingsSave"
                visible: screen.selected.hasSave
                text: screen.viewModel.saving ? "Saving..." : "Save Changes"
                enabled: screen.viewModel.canSave
                highlighted: true
                Material.accent: AppColors.primary
                icon.source: ""
                onClicked: screen.viewModel.save()
            }
        }

        Rectangle {
            objectName: "settingsReadOnly"
            visible: screen.viewModel.readOnly
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            implicitHeight: readOnlyText.implicitHeight + 20
            radius: 8
            color: "#FFF3E0"
            border.color: "#FB8C00"
            Label {
                id: readOnlyText
                objectName: "settingsReadOnlyText"
                anchors.fill: parent
                anchors.margins: 10
                wrapMode: Text.WordWrap
                color: "#E65100"
                text: "Read-only access: you can view this section but cannot make changes."
            }
        }

        PermissionDeniedView {
            objectName: "settingsDenied"
            visible: screen.viewModel.body === SettingsWebScreenModel.NotOwner
                     || screen.viewModel.body === SettingsWebScreenModel.Denied
            Layout.fillWidth: true
            Layout.fillHeight: true
            message: screen.viewModel.deniedText
        }

        Flickable {
            id: bodyScroll
            objectName: "settingsBodyScroll"
            visible: screen.viewModel.body === SettingsWebScreenModel.Tab
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: body.height + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Loader {
                id: body
                objectName: "settingsBody"
                x: 20
                y: 12
                width: bodyScroll.width - 40
                // Read-only: the body takes no pointer input; the page around it still scrolls.
                enabled: !screen.viewModel.readOnly
                active: bodyScroll.visible
                source: active ? "settings/" + screen.selected.body : ""
                onLoaded: item.workspace = screen.viewModel
            }
        }
    }

    Connections {
        target: screen.viewModel
        function onAccountDeleted() { Navigator.go("/login") }
        function onBlockingChanged(blocking) { if (blocking) deleting.open(); else deleting.close() }
    }
    Popup {
        id: deleting
        objectName: "deletingAccount"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        BusyIndicator { running: deleting.visible }
    }

    SnackBar {
        objectName: "settingsSnackBar"
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
