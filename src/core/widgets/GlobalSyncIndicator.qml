import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.widgets
import core.design

// A cloud whose shape and colour say whether the device is online and everything shown is
// confirmed, with the count of unconfirmed records; a tap opens the details.
Item {
    id: root

    // The sync status as its view-model gives it: online, status, errorText, collections,
    // totalUnsynced. Without one the device counts as online with nothing pending.
    property var status: null
    readonly property bool online: status ? status.online : true
    readonly property int unsynced: status && status.status === ScreenModel.Ready ? status.totalUnsynced : 0
    readonly property int state: SyncDisplay.indicatorState(online, unsynced)

    implicitWidth: 36
    implicitHeight: 36

    AppIcon {
        id: cloud
        objectName: "syncCloud"
        anchors.centerIn: parent
        size: 22
        name: root.state === SyncDisplay.Synced ? "cloud_done" : root.state === SyncDisplay.Pending ? "cloud_upload" : "cloud_off"
        color: root.state === SyncDisplay.Synced ? "#22C55E" : root.state === SyncDisplay.Pending ? "#F59E0B" : Qt.rgba(0.39, 0.45, 0.55, 0.5)
    }

    Rectangle {
        objectName: "syncBadge"
        visible: root.unsynced > 0
        anchors.left: cloud.right
        anchors.leftMargin: -8
        anchors.bottom: cloud.top
        anchors.bottomMargin: -8
        width: Math.max(16, badgeLabel.implicitWidth + 6)
        height: 16
        radius: 8
        color: "#EA580C"
        Label {
            id: badgeLabel
            anchors.centerIn: parent
            text: SyncDisplay.badgeText(root.unsynced)
            color: "white"
            font.pixelSize: AppTypography.scaled(9)
            font.bold: true
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: sheet.open()
    }

    SyncDetailsSheet {
        id: sheet
        objectName: "syncDetailsSheet"
        status: root.status
    }
}
