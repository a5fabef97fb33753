import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import app.shell
import features.auth
import core.routing
import features.admin
import features.hotels
import features.settings

// The desktop layout: the status banners across the top, the collapsible sidebar, and beside
// it the crumb header (on pages without a bar of their own) above the page's panel.
Item {
    id: web

    property AppShellModel model: null
    property ShellPalette shades: null
    property var syncStatus: null
    property real windowWidth: width
    // Where the shell puts the routed page.
    readonly property alias contentSlot: content

    readonly property bool collapsed: model && model.sidebarCollapsedChoice !== null && model.sidebarCollapsedChoice !== undefined
                                      ? model.sidebarCollapsedChoice : windowWidth < 800
    readonly property real sidebarWidth: collapsed ? 72 : (ResponsiveHelper.isDesktopLarge(windowWidth) ? 280 : 240)
    readonly property string location: model ? model.location : ""

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Demo, offline and shop set-up reminders above the page.
        Column {
            objectName: "webBannerSlots"
            Layout.fillWidth: true
            DemoModeBanner { objectName: "webDemoBanner"; width: parent.width }
            OfflineBanner { width: parent.width; status: web.syncStatus }
            ShopSetupReminderBanner {
                objectName: "webShopSetupReminderBanner"
                width: parent.width
                onAddDetailsRequested: web.model.go(SettingsRoutes.general)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Rectangle {
                id: sidebar
                objectName: "webSidebar"
                Layout.fillHeight: true
                Layout.preferredWidth: web.sidebarWidth
                color: web.shades.card
                z: 1

                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: web.shades.divider }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    // Logo row: the store list is one tap away.
                    ItemDelegate {
                        objectName: "sidebarLogoRow"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 56
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: "Go to My Hotels"
                        onClicked: web.model.go(HotelsRoutes.hotels)
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        contentItem: RowLayout {
                            spacing: 10
                            Item { Layout.fillWidth: web.collapsed; visible: web.collapsed }
                            ShopLogoWidget {
                                logoPath: web.model.logoPath
                                size: 36
                                cornerRadius: 8
                                fallbackIconSize: 20
                                Layout.leftMargin: web.collapsed ? 0 : 8
                            }
                            Label {
                                objectName: "sidebarShopName"
                                visible: !web.collapsed
                                Layout.fillWidth: true
                                text: web.model.shopName
                                textFormat: Text.PlainText
                                font.bold: true
                                font.pixelSize: AppTypography.scaled(15)
                                elide: Text.ElideRight
                                color: web.shades.text
                            }
                            Item { Layout.fillWidth: web.collapsed; visible: web.collapsed }
                        }
                    }

                    ScrollView {
                        id: scroller
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        contentWidth: availableWidth
                        clip: true
                        ScrollBar.vertical.policy: ScrollBar.AsNeeded

                        Column {
                            width: scroller.availableWidth
                            topPadding: 4

                            Repeater {
                                model: web.model.coreEntries
                                SidebarItem {
                                    required property var modelData
                                    objectName: "sidebarCore" + modelData.index
                                    glyph: modelData.icon
                                    label: modelData.label
                                    active: modelData.selected
                                    collapsed: web.collapsed
                                    shades: web.shades
                                    tapAction: () => web.model.openPanel(modelData.index)
                                }
                            }

                            ShellDivider { shades: web.shades }

                            Repeater {
                                model: web.model.featureSections
                                Column {
                                    required property var modelData
                                    width: parent.width
                                    SectionCaption {
                                        visible: !web.collapsed && modelData.title.length > 0
                                        title: modelData.title
                                        mutedColor: web.shades.secondaryText
                                    }
                                    Repeater {
                                        model: modelData.items
                                        SidebarItem {
                                            required property var modelData
                                            objectName: "sidebarLink" + modelData.route
                                            glyph: modelData.icon
                                            label: modelData.label
                                            active: modelData.sidebarActive
                                            collapsed: web.collapsed
                                            shades: web.shades
                                            tapAction: () => web.model.go(modelData.route)
                                        }
                                    }
                                }
                            }

                            ShellDivider { shades: web.shades; thickness: 2 }

                            NotificationBell {
                                visible: web.collapsed
                                anchors.horizontalCenter: parent.horizontalCenter
                                unreadCount: web.model.unreadCount
                                tooltip: web.model.bellTooltip
                                mutedColor: web.shades.secondaryText
                                open: () => web.model.go(PlannedRoutes.notifications)
                            }
                            NotificationsRow {
                                visible: !web.collapsed
                                model: web.model
                                shades: web.shades
                            }
                            SidebarItem {
                                glyph: "public"
                                label: "Visit Website"
                                collapsed: web.collapsed
                                shades: web.shades
                                tapAction: () => { if (web.model.websiteUrl) Qt.openUrlExternally(web.model.websiteUrl) }
                            }
                            SidebarItem {
                                objectName: "sidebarSupport"
                                glyph: "support_agent"
                                label: "Help & Support"
                                active: web.location.startsWith(PlannedRoutes.support)
                                collapsed: web.collapsed
                                shades: web.shades
                                tapAction: () => web.model.go(PlannedRoutes.support)
                            }

                            Column {
                                objectName: "sidebarAdmin"
                                visible: web.model.adminVisible
                                width: parent.width
                                ShellDivider { shades: web.shades }
                                SectionCaption {
                                    visible: !web.collapsed
                                    title: "Admin"
                                    mutedColor: web.shades.secondaryText
                                }
                                SidebarItem {
                                    objectName: "sidebarAdminLink"
                                    glyph: "group"
                                    label: "Staff & Permissions"
                                    active: web.location.startsWith(AdminRoutes.members)
                                    collapsed: web.collapsed
                                    shades: web.shades
                                    tapAction: () => web.model.go(AdminRoutes.members)
                                }
                            }
                        }
                    }

                    StaffCard {
                        visible: web.model.hasStaff
                        Layout.fillWidth: true
                        Layout.margins: 10
                        model: web.model
                        shades: web.shades
                        collapsed: web.collapsed
                    }

                    SettingsFooter {
                        Layout.fillWidth: true
                        Layout.margins: 10
                        model: web.model
                        shades: web.shades
                        collapsed: web.collapsed
                        syncStatus: web.syncStatus
                    }

                    Label {
                        visible: !web.collapsed
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 8
                        text: "Powered by Quelmo Direvoridav"
                        font.pixelSize: AppTypography.scaled(10)
                        opacity: 0.5
                        color: web.shades.text
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                WebHeader {
                    visible: web.model.headerShown
                    Layout.fillWidth: true
                    model: web.model
                    shades: web.shades
                    syncStatus: web.syncStatus
                }
                PanelContent {
                    id: content
                    objectName: "webPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    headerShown: web.model.headerShown
                    clip: true
                }
            }
        }
    }

    // The collapse button straddles the sidebar's right edge.
    RoundButton {
        objectName: "sidebarCollapseButton"
        x: web.sidebarWidth - 12
        y: (web.height - height) / 2
        z: 2
        width: 24
        height: 24
        padding: 0
        Material.elevation: 2
        Material.background: web.shades.card
        ToolTip.visible: hovered
        ToolTip.text: web.collapsed ? "Expand sidebar" : "Collapse sidebar"
        contentItem: AppIcon {
            name: web.collapsed ? "chevron_right" : "chevron_left"
            size: 16
            color: web.shades.secondaryText
        }
        onClicked: web.model.sidebarCollapsedChoice = !web.collapsed
    }
}
