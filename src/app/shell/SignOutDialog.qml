import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.widgets
import app.shell
import core.design

// The sign-out dialog. request() probes for unsynced writes first and opens the dialog when
// the probe has answered; "Sync First" reports through the snack signals.
AppDialog {
    id: dialog

    property ShellPalette shades: null
    readonly property alias viewModel: signOutModel

    signal snack(string text, int milliseconds, color background, string glyph, bool busy)

    function request() { signOutModel.request() }

    SignOutDialogModel {
        id: signOutModel
        onOpened: dialog.open()
        onSyncStarted: (text) => dialog.snack(text, 10000, "transparent", "", true)
        onSyncFinished: (synced, text) => dialog.snack(text, synced ? 3000 : 4000, synced ? "#16A34A" : "#DC2626",
                                                       synced ? "check_circle" : "", false)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalDim { dark: dialog.shades !== null && dialog.shades.dark }
    width: Math.min(parent ? parent.width - 48 : 400, 440)
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onRejected: signOutModel.dismiss()
    onClosed: signOutModel.dismiss()

    header: RowLayout {
        spacing: 10
        Item { width: 14 }
        AppIcon {
            Layout.topMargin: 20
            name: signOutModel.pendingWrites ? "warning" : "logout"
            size: 28
            color: signOutModel.pendingWrites ? "#F97316" : "#EF4444"
        }
        Label {
            Layout.topMargin: 20
            text: "Sign Out"
            font.pixelSize: AppTypography.scaled(20)
            font.bold: true
            color: dialog.shades ? dialog.shades.text : "black"
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Rectangle {
            objectName: "unsyncedWarning"
            visible: signOutModel.pendingWrites
            Layout.fillWidth: true
            implicitHeight: warningRow.implicitHeight + 20
            radius: 8
            color: "#FFF7ED"
            border.color: "#FB923C"
            RowLayout {
                id: warningRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                AppIcon { name: "sync_problem"; color: "#C2410C"; Layout.alignment: Qt.AlignTop }
                Label {
                    Layout.fillWidth: true
                    text: signOutModel.warningText
                    wrapMode: Text.WordWrap
                    color: "#C2410C"
                    font.pixelSize: AppTypography.scaled(13)
                    font.weight: Font.Medium
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: signOutModel.consequenceText
            wrapMode: Text.WordWrap
            font.pixelSize: AppTypography.scaled(14)
            color: dialog.shades ? dialog.shades.text : "black"
        }
        Label {
            visible: text.length > 0
            Layout.fillWidth: true
            text: signOutModel.reassuranceText
            wrapMode: Text.WordWrap
            font.pixelSize: AppTypography.scaled(13)
            color: "#64748B"
        }
    }

    footer: RowLayout {
        spacing: 4
        Item { Layout.fillWidth: true }
        LabelButton { flat: true; text: "Cancel"; onClicked: dialog.close() }
        LabelButton {
            objectName: "syncFirstButton"
            visible: signOutModel.pendingWrites
            flat: true
            text: "Sync First"
            onClicked: { signOutModel.syncFirst(); dialog.close() }
        }
        LabelButton {
            objectName: "confirmSignOut"
            text: "Sign Out"
            Material.background: "#EF4444"
            Material.foreground: "white"
            onClicked: { signOutModel.confirm(); dialog.close() }
        }
        Item { width: 12 }
    }
}
