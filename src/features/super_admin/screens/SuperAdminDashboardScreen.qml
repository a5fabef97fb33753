import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.routing
import core.widgets
import features.super_admin

// "/super-admin": the console's landing page.
Page {
    id: screen
    font.capitalization: Font.MixedCase

    readonly property SuperAdminDashboardScreenModel viewModel: SuperAdminDashboardScreenModel {}
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool desktop: ResponsiveHelper.isDesktop(windowWidth)
    readonly property bool mobile: ResponsiveHelper.isMobile(windowWidth)
    readonly property bool figuresFailed: viewModel.status === ScreenModel.Failed

    onMobileChanged: if (mobile) viewModel.loadNotifications()
    Component.onCompleted: if (mobile) viewModel.loadNotifications()

    DateRangePicker { id: rangePicker }

    header: ToolBar {
        visible: screen.viewModel.isSuperAdmin
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "menuButton"
                visible: !screen.desktop
                Accessible.name: "Menu"
                contentItem: AppIcon { name: "menu"; color: Material.foreground }
                onClicked: AdminShellScaffoldKey.openDrawer()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: screen.desktop ? 16 : 0
                text: "Super Admin Dashboard"
                font.pixelSize: 20
                elide: Text.ElideRight
            }
            BusyIndicator {
                visible: screen.viewModel.recalculating
                running: visible
                implicitWidth: 32
                implicitHeight: 32
            }
            ToolButton {
                objectName: "recalculateButton"
                Accessible.name: "Recalculate Stats"
                contentItem: AppIcon { name: "sync"; color: Material.foreground; opacity: enabled ? 1 : 0.38 }
                enabled: !screen.viewModel.recalculating
                ToolTip.visible: hovered
                ToolTip.text: "Recalculate Stats"
                onClicked: screen.viewModel.recalculate()
            }
            ToolButton {
                objectName: "refreshButton"
                Accessible.name: "Refresh"
                contentItem: AppIcon { name: "refresh"; color: Material.foreground }
                ToolTip.visible: hovered
                ToolTip.text: "Refresh"
                onClicked: screen.viewModel.refresh()
            }
        }
    }

    // Only operators see the console's figures.
    ColumnLayout {
        objectName: "accessDenied"
        anchors.centerIn: parent
        visible: !screen.viewModel.isSuperAdmin
        spacing: 12
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "lock"; size: 64; color: "#DC2626" }
        Label { Layout.alignment: Qt.AlignHCenter; text: "Access Denied"; font.pixelSize: 22; font.bold: true }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "You are not authorized to access the Super Admin panel."
            color: "#757575"
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: "Go to Dashboard"
            onClicked: Navigator.go(screen.viewModel.storeSide)
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: screen.viewModel.isSuperAdmin
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 16

            Flow {
                objectName: "periodChips"
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: ["All Time", "Today", "Week", "Month"]
                    delegate: Button {
                        required property string modelData
                        objectName: "chip" + modelData.replace(" ", "")
                        text: modelData
                        checkable: true
                        checked: screen.viewModel.selectedChip === modelData
                        onClicked: screen.viewModel.choose(modelData)
                    }
                }
                Button {
                    objectName: "customRangeButton"
                    text: "Custom Range"
                    flat: true
                    onClicked: rangePicker.showCustomDateRangePicker(
                                   new Date(2020, 0, 1),
                                   screen.viewModel.hasPeriod ? { start: screen.viewModel.periodStart,
                                                                  end: screen.viewModel.periodEnd } : null,
                                   screen.viewModel.today,
                                   (range) => { if (range) screen.viewModel.chooseRange(range.start, range.end) })
                }
            }
            Label {
                objectName: "rangeText"
                visible: screen.viewModel.hasPeriod
                text: screen.viewModel.rangeText
                font.bold: true
            }
            Label {
                visible: screen.viewModel.hasPeriod
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: "#757575"
                text: "Every card counts the store accounts registered in this period; activity is counted within the same period."
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                objectName: "figuresError"
                visible: screen.figuresFailed
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: "#DC2626"
                text: screen.viewModel.errorText
            }
            GridLayout {
                id: grid
                objectName: "figureGrid"
                Layout.fillWidth: true
                visible: screen.viewModel.status === ScreenModel.Ready
                columns: screen.viewModel.gridColumns(width)
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: screen.viewModel.cards
                    delegate: AppCard {
                        id: card
                        required property var modelData
                        objectName: "statCard"
                        Layout.fillWidth: true
                        Layout.preferredWidth: (grid.width - (grid.columns - 1) * 12) / grid.columns
                        Layout.preferredHeight: Layout.preferredWidth / screen.viewModel.gridRatio(grid.width)
                        ColumnLayout {
                            anchors.centerIn: parent
                            width: parent.width
                            spacing: 4
                            AppIcon { Layout.alignment: Qt.AlignHCenter; name: card.modelData.icon; size: 28; color: card.modelData.colour }
                            Label {
                                objectName: "statValue"
                                Layout.alignment: Qt.AlignHCenter
                                Layout.maximumWidth: parent.width
                                text: card.modelData.value
                                font.pixelSize: 22
                                font.bold: true
                                fontSizeMode: Text.HorizontalFit
                                color: card.modelData.colour
                            }
                            Label {
                                objectName: "statLabel"
                                Layout.alignment: Qt.AlignHCenter
                                Layout.maximumWidth: parent.width
                                text: card.modelData.label
                                font.pixelSize: 12
                                color: "#757575"
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            AppCard {
                objectName: "recentUsersCard"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    RowLayout {
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; text: "Recent Users"; font.bold: true; font.pixelSize: 16 }
                        Button {
                            objectName: "viewAllUsers"
                            text: "View All"
                            flat: true
                            onClicked: Navigator.go(SuperAdminRoutes.users)
                        }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: "#E0E0E0" }
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        visible: screen.viewModel.recentStatus === ScreenModel.Loading
                        running: visible
                    }
                    Label {
                        visible: screen.viewModel.recentStatus === ScreenModel.Failed
                        textFormat: Text.PlainText
                        color: "#DC2626"
                        text: screen.viewModel.recentError
                    }
                    Label {
                        objectName: "noRecentUsers"
                        visible: screen.viewModel.recentStatus === ScreenModel.Empty
                        text: "No users in this period"
                        color: "#757575"
                    }
                    Repeater {
                        model: screen.viewModel.recentUsers
                        delegate: ItemDelegate {
                            id: row
                            required property var modelData
                            objectName: "recentUser"
                            Layout.fillWidth: true
                            onClicked: Navigator.go(SuperAdminRoutes.userDetail(row.modelData.id))
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    radius: 18
                                    color: "#E3F2FD"
                                    Label { anchors.centerIn: parent; text: row.modelData.initial; textFormat: Text.PlainText }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label { Layout.fillWidth: true; text: row.modelData.shopName; textFormat: Text.PlainText; elide: Text.ElideRight }
                                    Label {
                                        Layout.fillWidth: true
                                        text: row.modelData.email
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: 12
                                        color: "#757575"
                                    }
                                }
                                Label { text: row.modelData.lastActive; font.pixelSize: 11; color: "#9E9E9E" }
                            }
                        }
                    }
                }
            }

            AppCard {
                objectName: "recentNotificationsCard"
                Layout.fillWidth: true
                visible: screen.mobile
                ColumnLayout {
                    width: parent.width
                    RowLayout {
                        Layout.fillWidth: true
                        AppIcon { name: "notifications"; size: 20 }
                        Label { Layout.fillWidth: true; text: "Recent Notifications"; font.bold: true }
                        Button { text: "View All"; flat: true; onClicked: Navigator.go(PlannedRoutes.operatorNotifications) }
                    }
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        visible: screen.viewModel.notificationsLoading
                        running: visible
                    }
                    RowLayout {
                        visible: !screen.viewModel.notificationsLoading && screen.viewModel.notifications.length === 0
                        AppIcon { name: "notifications_none"; size: 20; color: "#9E9E9E" }
                        Label { text: "No notifications sent yet"; color: "#757575" }
                    }
                    Repeater {
                        model: screen.viewModel.notificationsLoading ? [] : screen.viewModel.notifications
                        delegate: RowLayout {
                            id: note
                            required property var modelData
                            Layout.fillWidth: true
                            AppIcon { name: note.modelData.icon; size: 20; color: note.modelData.colour }
                            ColumnLayout {
                                spacing: 0
                                Label { text: note.modelData.title; textFormat: Text.PlainText }
                                Label { text: note.modelData.type; font.pixelSize: 10; color: note.modelData.colour }
                            }
                        }
                    }
                    Button {
                        Layout.fillWidth: true
                        text: "Send New Notification"
                        onClicked: Navigator.go(PlannedRoutes.operatorNotifications)
                    }
                }
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
        z: 10
    }
}
