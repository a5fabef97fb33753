import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.widgets
import core.design

// The sync state per collection, as a sheet from the bottom; it follows the status live.
Popup {
    id: sheet

    property var status: null
    readonly property bool online: status ? status.online : true
    readonly property int state: status ? status.status : ScreenModel.Loading
    readonly property string errorText: status ? status.errorText : ""
    readonly property var collections: status ? status.collections : []
    readonly property int totalUnsynced: status ? status.totalUnsynced : 0

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalDim { dark: sheet.Material.theme === Material.Dark }
    width: parent ? Math.min(parent.width, 560) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 20
    topPadding: 12

    background: Rectangle {
        color: sheet.Material.dialogColor
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: parent.color }
    }

    contentItem: ColumnLayout {
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 40; height: 4; radius: 2
            color: "#CBD5E1"
        }
        RowLayout {
            spacing: 10
            AppIcon {
                name: sheet.online ? "cloud_done" : "cloud_off"
                color: sheet.online ? "#22C55E" : "#94A3B8"
            }
            Label { text: "Sync Status"; font.pixelSize: AppTypography.scaled(18); font.bold: true; Layout.fillWidth: true }
            Rectangle {
                radius: 12
                color: sheet.online ? "#DCFCE7" : "#FFEDD5"
                implicitWidth: pill.implicitWidth + 20
                implicitHeight: 24
                Label {
                    id: pill
                    anchors.centerIn: parent
                    text: sheet.online ? "Online" : "Offline"
                    color: sheet.online ? "#15803D" : "#C2410C"
                    font.pixelSize: AppTypography.scaled(12)
                    font.bold: true
                }
            }
        }

        BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: sheet.state === ScreenModel.Loading; running: visible }
        Label {
            visible: sheet.state === ScreenModel.Failed
            text: "Error: " + sheet.errorText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "syncNoData"
            visible: sheet.state === ScreenModel.Empty
            text: "No data loaded yet"
            opacity: 0.7
        }

        Repeater {
            model: sheet.state === ScreenModel.Ready ? sheet.collections : []
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                AppIcon { name: SyncDisplay.collectionIcon(modelData.collection); size: 20; color: Material.foreground }
                Label {
                    text: SyncDisplay.collectionDisplayName(modelData.collection)
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                Label { text: modelData.totalCount; opacity: 0.7 }
                AppIcon {
                    size: 18
                    name: modelData.hasPendingWrites ? "cloud_upload" : "cloud_done"
                    color: modelData.hasPendingWrites ? "#F59E0B" : "#22C55E"
                }
                Label {
                    visible: modelData.unsyncedCount > 0
                    text: modelData.unsyncedCount
                    color: "#C2410C"
                    font.pixelSize: AppTypography.scaled(11)
                    font.bold: true
                }
            }
        }

        Rectangle {
            visible: sheet.state === ScreenModel.Ready
            Layout.fillWidth: true
            height: 1
            color: Material.dividerColor
        }
        RowLayout {
            objectName: "syncTotalRow"
            visible: sheet.state === ScreenModel.Ready
            spacing: 10
            AppIcon {
                name: sheet.totalUnsynced > 0 ? "info" : "check_circle"
                color: sheet.totalUnsynced > 0 ? "#C2410C" : "#22C55E"
            }
            Label { text: SyncDisplay.totalText(sheet.totalUnsynced); Layout.fillWidth: true }
        }
    }
}
