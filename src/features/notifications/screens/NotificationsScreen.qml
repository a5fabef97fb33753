import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.notifications
import core.routing

// "/notifications": the newest fifty, a tap opens the detail, a swipe to the left deletes.
Page {
    id: screen

    readonly property NotificationsScreenModel viewModel: NotificationsScreenModel {}
    // The shell's panel holding the page's loader; its header carries the title and "Mark all
    // read". A binding, since the loader is moved into the panel after the page is made.
    readonly property PanelContent panel: {
        const first = screen.parent
        if (!first)
            return null
        if (first as PanelContent)
            return first as PanelContent
        const second = first.parent
        if (!second)
            return null
        if (second as PanelContent)
            return second as PanelContent
        const third = second.parent
        return third ? third as PanelContent : null
    }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    property var detail: null

    font.family: AppTypography.family
    background: Rectangle { color: screen.shades.card }

    header: ToolBar {
        visible: !(screen.panel && screen.panel.headerShown)
        height: visible ? implicitHeight : 0
        RowLayout {
            anchors.fill: parent
            NotificationBackButton { iconColor: "white" }
            Label { Layout.fillWidth: true; text: "Notifications"; font.pixelSize: 20; color: "white" }
            MarkAllNotificationsReadButton { textColor: "white" }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "notificationsError"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        spacing: 8
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "notifications_off"; size: 64; color: "#BDBDBD" }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "No notifications yet"
            font.pixelSize: 18
            font.weight: Font.Medium
            color: screen.shades.text
        }
        Label { Layout.alignment: Qt.AlignHCenter; text: "You're all caught up!"; color: "#9E9E9E" }
    }

    ListView {
        objectName: "notificationsList"
        anchors.fill: parent
        visible: screen.viewModel.status === ScreenModel.Ready
        clip: true
        model: screen.viewModel.notifications
        delegate: SwipeDelegate {
            id: tile
            required property var record
            objectName: "notificationTile"
            width: ListView.view.width
            padding: 12
            swipe.left: null
            swipe.right: Rectangle {
                width: parent.width
                height: parent.height
                color: "#F44336"
                AppIcon { anchors.right: parent.right; anchors.rightMargin: 20; anchors.verticalCenter: parent.verticalCenter
                          name: "delete"; color: "white" }
            }
            swipe.onCompleted: screen.viewModel.remove(tile.record.id)
            onClicked: {
                screen.detail = screen.viewModel.open(tile.record.id)
                sheet.open()
            }
            background: Rectangle {
                color: tile.record.read ? screen.shades.card : Qt.rgba(0.13, 0.59, 0.95, 0.04)
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: screen.shades.divider }
            }
            contentItem: RowLayout {
                spacing: 12
                NotificationKind { name: tile.record.kind; Layout.alignment: Qt.AlignTop }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: tile.record.title
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.bold: !tile.record.read
                        color: screen.shades.text
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: tile.record.body
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: "#616161"
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Label { text: tile.record.age; font.pixelSize: 11; color: "#9E9E9E" }
                }
                Rectangle {
                    visible: !tile.record.read
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: "#2196F3"
                }
            }
        }
    }

    Drawer {
        id: sheet
        objectName: "notificationSheet"
        edge: Qt.BottomEdge
        width: parent ? parent.width : screen.width
        height: sheetBody.implicitHeight + 48
        parent: Overlay.overlay
        ColumnLayout {
            id: sheetBody
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 12
            Rectangle { Layout.alignment: Qt.AlignHCenter; implicitWidth: 40; implicitHeight: 4; radius: 2; color: "#BDBDBD" }
            RowLayout {
                spacing: 12
                NotificationKind { name: screen.detail ? screen.detail.kind : "system" }
                Label {
                    objectName: "notificationSheetTitle"
                    Layout.fillWidth: true
                    text: screen.detail ? screen.detail.title : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                    wrapMode: Text.Wrap
                }
            }
            Label {
                Layout.fillWidth: true
                text: screen.detail ? screen.detail.body : ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: screen.shades.secondaryText
                wrapMode: Text.Wrap
            }
            Label { text: screen.detail ? screen.detail.created : ""; font.pixelSize: 12; color: screen.shades.secondaryText }
            AppOutlinedButton {
                objectName: "notificationSheetClose"
                Layout.fillWidth: true
                text: "Close"
                onClicked: sheet.close()
            }
        }
    }

    SnackBar {
        objectName: "notificationsSnackBar"
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }
}
