import QtQuick
import QtQuick.Controls
import core.widgets
import core.design

// A deep orange strip while the device is offline; online it takes no space.
Rectangle {
    id: root

    property var status: null
    readonly property bool online: status ? status.online : true
    readonly property int unsynced: status && status.status === ScreenModel.Ready ? status.totalUnsynced : 0

    visible: !online
    implicitHeight: visible ? 36 : 0
    height: implicitHeight
    color: "#E65100"

    Row {
        anchors.centerIn: parent
        spacing: 8
        AppIcon { name: "cloud_off"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        Label {
            objectName: "offlineText"
            anchors.verticalCenter: parent.verticalCenter
            text: SyncDisplay.offlineText(root.unsynced)
            color: "white"
            font.pixelSize: AppTypography.scaled(13)
        }
    }
}
