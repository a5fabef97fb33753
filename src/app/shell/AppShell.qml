import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import app.shell
import features.auth
import features.staff
import core.routing
import features.admin
import features.hotels
import features.settings

// The frame around every signed-in page of a store. From the window's width it hands over to
// the desktop shell, or shows the tablet's icon rail beside the page, or the phone's app bar,
// drawer and bottom bar. The page is rebuilt whenever the route or the demo generation changes.
Page {
    id: shell

    property var router: null
    property url pageUrl
    property var pageArgs: ({})
    property int routeKey: 0
    property string productsLabel: "Menu"
    property string settingsLabel: "Settings"
    // The connectivity and sync figures every sync display of the shell shows.
    property var syncStatus: syncModel
    readonly property alias viewModel: shellModel

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool desktop: ResponsiveHelper.isDesktop(windowWidth)
    readonly property bool tablet: ResponsiveHelper.isTablet(windowWidth)
    readonly property bool phone: ResponsiveHelper.isMobile(windowWidth)
    readonly property string pageKey: shellModel.pageKey

    function showPage() {
        if (pageUrl.toString().length > 0)
            page.setSource(pageUrl, pageArgs)
    }
    // A page that moves among its own routes (its tabs) and says it keeps its state is handed
    // the new route's arguments instead of being made again, so what was typed stays.
    function moveOrShowPage() {
        const kept = page.item
        if (kept && Reflect.get(kept, "keepsState") === true && page.source.toString() === pageUrl.toString()) {
            for (const key in pageArgs)
                kept[key] = pageArgs[key]
            return
        }
        showPage()
    }
    function openProfile() { profileSheet.open() }
    function showLogoutDialog() { signOutDialog.request() }

    onRouteKeyChanged: moveOrShowPage()
    onPageKeyChanged: showPage()
    Component.onCompleted: showPage()

    ShellPalette { id: shellPalette; dark: shell.Material.theme === Material.Dark }
    background: Rectangle { color: shellPalette.scaffold }

    SyncStatusModel { id: syncModel }

    AppShellModel {
        id: shellModel
        router: shell.router
        productsLabel: shell.productsLabel
        onPanelOpening: {
            snack.hide()
            drawer.close()
            profileSheet.close()
            signOutDialog.close()
        }
    }

    // The page, in whichever layout is current.
    Loader {
        id: page
        objectName: "routedPage"
        parent: shell.desktop ? web.contentSlot : pageSlot
        anchors.fill: parent
    }

    WebShell {
        id: web
        objectName: "webShell"
        anchors.fill: parent
        visible: shell.desktop
        model: shellModel
        shades: shellPalette
        syncStatus: shell.syncStatus
        windowWidth: shell.windowWidth
    }

    header: ToolBar {
        objectName: "phoneAppBar"
        visible: shell.phone
        height: visible ? 56 : 0
        Material.background: shellPalette.card
        Material.elevation: 1

        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "drawerButton"
                contentItem: AppIcon { name: "menu"; color: shellPalette.text }
                onClicked: drawer.open()
            }
            ItemDelegate {
                objectName: "appBarTitle"
                Layout.fillWidth: true
                Layout.fillHeight: true
                padding: 0
                onClicked: shellModel.go(HotelsRoutes.hotels)
                contentItem: RowLayout {
                    spacing: 8
                    ShopLogoWidget { logoPath: shellModel.logoPath; size: 28; cornerRadius: 6; fallbackIconSize: 16 }
                    Label {
                        visible: !shellModel.hasStaff
                        Layout.fillWidth: true
                        text: shellModel.shopName
                        textFormat: Text.PlainText
                        font.pixelSize: AppTypography.scaled(16)
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        color: shellPalette.text
                    }
                    ColumnLayout {
                        visible: shellModel.hasStaff
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            text: shellModel.staffName
                            textFormat: Text.PlainText
                            font.pixelSize: AppTypography.scaled(14)
                            font.weight: Font.DemiBold
                            color: shellPalette.text
                        }
                        Label {
                            text: shellModel.staffEmoji + " " + shellModel.staffRoleLabel
                            font.pixelSize: AppTypography.scaled(11)
                            color: shellPalette.secondaryText
                        }
                    }
                }
            }
            ToolButton {
                visible: shellModel.hasStaff
                ToolTip.visible: hovered
                ToolTip.text: "Staff Logout"
                contentItem: AppIcon { name: "logout"; color: shellPalette.text }
                onClicked: shellModel.staffLogout()
            }
            GlobalSyncIndicator { status: shell.syncStatus }
            NotificationBell {
                unreadCount: shellModel.unreadCount
                tooltip: shellModel.bellTooltip
                mutedColor: shellPalette.secondaryText
                open: () => shellModel.go(PlannedRoutes.notifications)
            }
            ToolButton {
                objectName: "profileButton"
                contentItem: Item {
                    ProfileAvatar { anchors.centerIn: parent; imageUrl: shellModel.avatarUrl; avatarRadius: 16 }
                }
                onClicked: shell.openProfile()
            }
        }
    }

    ColumnLayout {
        objectName: "phoneBody"
        anchors.fill: parent
        visible: !shell.desktop
        spacing: 0

        // Demo, offline and shop set-up reminders, then the staff clock card.
        Column {
            objectName: "bannerSlots"
            Layout.fillWidth: true
            DemoModeBanner { objectName: "demoBanner"; width: parent.width }
            OfflineBanner { width: parent.width; status: shell.syncStatus }
            ShopSetupReminderBanner { width: parent.width; onAddDetailsRequested: shellModel.go(SettingsRoutes.general) }
            StaffClockWidget { objectName: "staffClockCard"; width: parent.width }
        }

        // Placed by hand: a row layout kept no room for the rail once it became visible.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                id: rail
                objectName: "sideRail"
                visible: shell.tablet
                width: shell.tablet ? AppSizes.sidebarWidth(shell.windowWidth) : 0
                height: parent.height
                color: shellPalette.card
                z: 1
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: shellPalette.divider }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 64
                        ShopLogoWidget { anchors.centerIn: parent; logoPath: shellModel.logoPath; size: 36 }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: shellPalette.divider }
                    Flickable {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        contentHeight: railColumn.implicitHeight
                        clip: true
                        Column {
                            id: railColumn
                            width: rail.width
                            topPadding: 8
                            spacing: 4
                            Repeater {
                                model: shellModel.railEntries
                                RailNavItem {
                                    required property var modelData
                                    objectName: "rail" + modelData.index
                                    glyph: modelData.icon
                                    selected: modelData.selected
                                    shades: shellPalette
                                    tapAction: () => shellModel.openPanel(modelData.index)
                                }
                            }
                        }
                    }
                    ProfileAvatar {
                        Layout.alignment: Qt.AlignHCenter
                        imageUrl: shellModel.avatarUrl
                        avatarRadius: 12
                        PlainToolTip {
                            objectName: "railAvatarToolTip"
                            visible: avatarHover.hovered
                            text: shellModel.roleLabel
                        }
                        HoverHandler { id: avatarHover }
                        TapHandler { onTapped: shellModel.go(SettingsRoutes.general) }
                    }
                    GlobalSyncIndicator { Layout.alignment: Qt.AlignHCenter; status: shell.syncStatus }
                    Rectangle { Layout.fillWidth: true; height: 1; color: shellPalette.divider }
                    ItemDelegate {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 56
                        onClicked: shellModel.go(SettingsRoutes.general)
                        contentItem: ColumnLayout {
                            spacing: 2
                            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "settings"; size: 22; color: shellPalette.secondaryText }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: shell.settingsLabel
                                font.pixelSize: AppTypography.scaled(10)
                                color: shellPalette.secondaryText
                            }
                        }
                    }
                }
            }

            Item {
                id: pageSlot
                objectName: "pageSlot"
                x: rail.width
                width: parent.width - rail.width
                height: parent.height
                clip: true
            }
        }
    }

    footer: Rectangle {
        objectName: "bottomBar"
        visible: shell.phone
        height: visible ? 64 : 0
        color: shellPalette.card
        Rectangle { width: parent.width; height: 1; color: shellPalette.divider }

        Row {
            anchors.centerIn: parent
            Repeater {
                model: shellModel.bottomItems
                ItemDelegate {
                    required property var modelData
                    required property int index
                    objectName: "bottomItem" + index
                    width: 88
                    height: 64
                    enabled: modelData.kind !== "blank"
                    onClicked: if (shellModel.tapBottomItem(index)) drawer.open()
                    contentItem: ColumnLayout {
                        spacing: 2
                        AppIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: modelData.icon
                            size: 24
                            color: modelData.active ? AppColors.primary : shellPalette.secondaryText
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: AppTypography.scaled(12)
                            font.weight: modelData.active ? Font.DemiBold : Font.Normal
                            color: modelData.active ? AppColors.primary : shellPalette.secondaryText
                        }
                    }
                }
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "shellDrawer"
        edge: Qt.LeftEdge
        Overlay.modal: ModalDim { dark: shellPalette.dark }
        width: Math.min(304, shell.width * 0.85)
        height: shell.height
        interactive: shell.phone
        background: Rectangle { color: shellPalette.card }

        function go(location) {
            close()
            shellModel.go(location)
        }

        // Made when it first opens: a wide window never shows it.
        Loader {
            anchors.fill: parent
            active: drawer.visible || item !== null
            sourceComponent: ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ItemDelegate {
                    objectName: "drawerHeader"
                    Layout.fillWidth: true
                    Layout.preferredHeight: shellModel.hasStaff ? 96 : 80
                    background: Rectangle { color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08) }
                    onClicked: drawer.go(HotelsRoutes.hotels)
                    contentItem: RowLayout {
                        spacing: 12
                        ShopLogoWidget { logoPath: shellModel.logoPath; size: 40 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: shellModel.shopName
                                textFormat: Text.PlainText
                                font.pixelSize: AppTypography.scaled(18)
                                font.bold: true
                                elide: Text.ElideRight
                                color: shellPalette.text
                            }
                            Label {
                                visible: shellModel.hasStaff
                                text: shellModel.staffEmoji + " " + shellModel.staffName
                                textFormat: Text.PlainText
                                color: shellPalette.secondaryText
                            }
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: shellPalette.divider }

                Flickable {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentHeight: drawerColumn.implicitHeight
                    clip: true

                    Column {
                        id: drawerColumn
                        width: parent.width
                        topPadding: 8

                        Repeater {
                            model: shellModel.coreEntries
                            DrawerNavItem {
                                required property var modelData
                                objectName: "drawerCore" + modelData.index
                                glyph: modelData.icon
                                label: modelData.label
                                selected: modelData.selected
                                shades: shellPalette
                                tapAction: () => { drawer.close(); shellModel.openPanel(modelData.index) }
                            }
                        }

                        ShellDivider { shades: shellPalette; visible: shellModel.featureSections.length > 0 }
                        Repeater {
                            model: shellModel.featureSections
                            Column {
                                required property var modelData
                                width: parent.width
                                SectionCaption {
                                    visible: modelData.title.length > 0
                                    title: modelData.title
                                    mutedColor: shellPalette.secondaryText
                                }
                                Repeater {
                                    model: modelData.items
                                    DrawerNavItem {
                                        required property var modelData
                                        glyph: modelData.icon
                                        label: modelData.label
                                        selected: modelData.drawerSelected
                                        shades: shellPalette
                                        tapAction: () => drawer.go(modelData.route)
                                    }
                                }
                            }
                        }

                        ShellDivider { shades: shellPalette }
                        DrawerNavItem {
                            glyph: "notifications"
                            label: "Notifications"
                            selected: shellModel.location.startsWith(PlannedRoutes.notifications)
                            shades: shellPalette
                            tapAction: () => drawer.go(PlannedRoutes.notifications)
                        }
                        DrawerNavItem {
                            glyph: "public"
                            label: "Visit Website"
                            shades: shellPalette
                            tapAction: () => { drawer.close(); if (shellModel.websiteUrl) Qt.openUrlExternally(shellModel.websiteUrl) }
                        }
                        DrawerNavItem {
                            glyph: "support_agent"
                            label: "Help & Support"
                            selected: shellModel.location.startsWith(PlannedRoutes.support)
                            shades: shellPalette
                            tapAction: () => drawer.go(PlannedRoutes.support)
                        }
                        Column {
                            objectName: "drawerAdmin"
                            visible: shellModel.adminVisible
                            width: parent.width
                            ShellDivider { shades: shellPalette }
                            SectionCaption { title: "Admin"; mutedColor: shellPalette.secondaryText }
                            DrawerNavItem {
                                glyph: "group"
                                label: "Staff & Permissions"
                                selected: shellModel.location.startsWith(AdminRoutes.members)
                                shades: shellPalette
                                tapAction: () => drawer.go(AdminRoutes.members)
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "drawerFooter"
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Layout.preferredHeight: 60
                    radius: 12
                    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.06)
                    MouseArea { anchors.fill: parent; onClicked: drawer.go(shellModel.settingsPath) }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 8
                        spacing: 10
                        ProfileAvatar { imageUrl: shellModel.avatarUrl; avatarRadius: 14 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: shellModel.ownerName
                                textFormat: Text.PlainText
                                font.pixelSize: AppTypography.scaled(13)
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                                color: shellPalette.text
                            }
                            Label {
                                text: shellModel.roleLabel
                                textFormat: Text.PlainText
                                font.pixelSize: AppTypography.scaled(11)
                                color: shellPalette.secondaryText
                            }
                        }
                        ColumnLayout {
                            spacing: 0
                            GlobalSyncIndicator { status: shell.syncStatus; implicitWidth: 28; implicitHeight: 28 }
                            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "settings"; size: 16; color: shellPalette.secondaryText }
                        }
                    }
                }
            }
        }
    }

    ProfileSheet {
        id: profileSheet
        model: shellModel
        shades: shellPalette
        onHelpRequested: snack.show("Contact us at " + shellModel.supportEmail, 3000)
        onLogoutRequested: shell.showLogoutDialog()
    }

    SignOutDialog {
        id: signOutDialog
        objectName: "signOutDialog"
        shades: shellPalette
        onSnack: (text, milliseconds, background, glyph, busy) => {
            snack.hide()
            snack.show(text, milliseconds, background, glyph, busy)
        }
    }

    SnackBar {
        id: snack
        parent: shell.contentItem
        width: Math.min(parent ? parent.width - 32 : 400, 560)
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.bottomMargin: 16
    }

    // Dialogs a page asks for that outlive it, made here in the shell's context on the window's
    // overlay; each destroys itself when closed.
    Connections {
        target: shellModel.overlay
        function onRequested(component, properties) {
            const made = Qt.createComponent(component)
            if (made.status !== Component.Ready) {
                console.warn("⚠️ Overlay dialog failed to load: " + made.errorString())
                return
            }
            // A popup takes its window from its parent item, given before it completes.
            const overlay = shell.Overlay.overlay
            made.createObject(overlay, Object.assign({ parent: overlay }, properties))
        }
    }

    SnackBar {
        objectName: "pageReports"
        parent: shell.contentItem
        host: shellModel.snackBar
        width: Math.min(parent ? parent.width - 32 : 400, 560)
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.bottomMargin: 16
    }
}
