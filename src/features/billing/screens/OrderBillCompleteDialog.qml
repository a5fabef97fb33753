import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// The dialog after an order's bill: its number and total, the note on the order's completion,
// Print and Done. The shell makes it on the window's overlay with `bill`, past the page that
// billed, and it goes when closed (Done or Escape); `messenger` is where printing reports.
AppDialog {
    id: dialog

    property var bill
    property alias messenger: model.messenger
    property string note: ""
    readonly property BillCompleteDialogModel viewModel: BillCompleteDialogModel { id: model }
    readonly property ShellPalette shades: ShellPalette { dark: dialog.Material.theme === Material.Dark }

    Component.onCompleted: {
        model.open(dialog.bill, "", BillCompleteDialogModel.Sheet)
        open()
    }

    modal: true
    focus: true
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 380)
    padding: 24
    // Over the window, outside the page: the app's accent is not inherited.
    Material.accent: AppColors.primary
    onClosed: dialog.destroy()

    contentItem: ColumnLayout {
        spacing: 10
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "check_circle"; size: 64; color: "#4CAF50" }
        Label {
            objectName: "orderBillTitle"
            Layout.alignment: Qt.AlignHCenter
            text: "Bill Generated!"
            font.pixelSize: 22
            font.bold: true
            color: dialog.shades.text
        }
        Label { Layout.alignment: Qt.AlignHCenter; text: model.billNumberText; color: dialog.shades.secondaryText }
        Label {
            objectName: "orderBillTotal"
            Layout.alignment: Qt.AlignHCenter
            text: model.totalText
            font.pixelSize: 28
            font.bold: true
            color: "#2E7D32"
        }
        Label {
            objectName: "orderBillNote"
            Layout.fillWidth: true
            visible: dialog.note !== ""
            text: dialog.note
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#EF6C00"
        }
        LabelButton {
            objectName: "orderBillPrint"
            Layout.fillWidth: true
            flat: true
            text: "Print"
            onClicked: model.print()
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                AppIcon { name: "print"; size: 18; color: AppColors.primary }
                Label { text: "Print"; color: AppColors.primary }
                Item { Layout.fillWidth: true }
            }
            background: Rectangle { radius: 8; color: "transparent"; border.color: AppColors.primary }
        }
        LabelButton {
            objectName: "orderBillDone"
            Layout.fillWidth: true
            highlighted: true
            text: "Done"
            onClicked: dialog.close()
        }
    }

    Connections {
        target: model
        function onChanged() { if (!model.isOpen && dialog.visible) dialog.close() }
    }
}
