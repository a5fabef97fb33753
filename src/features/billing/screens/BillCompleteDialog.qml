import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// The dialog after a completed sale. show(bill, guestPhone, variant) opens it; `messenger` is
// the page's snack-bar host, where printing and sharing report.
AppDialog {
    id: dialog

    property alias messenger: model.messenger
    readonly property BillCompleteDialogModel viewModel: BillCompleteDialogModel { id: model }
    readonly property ShellPalette shades: ShellPalette { dark: dialog.Material.theme === Material.Dark }

    function show(bill, guestPhone, variant) {
        model.open(bill, guestPhone, variant)
        open()
    }

    modal: true
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    closePolicy: Popup.NoAutoClose
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 380)
    padding: 24
    onClosed: if (model.isOpen) model.newBill()

    Connections {
        target: model
        function onChanged() { if (!model.isOpen && dialog.visible) dialog.close() }
    }

    // Made when first shown: it waits closed on every till.
    contentItem: Loader {
        active: dialog.visible || item !== null
        sourceComponent: ColumnLayout {
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 72; height: 72; radius: 36
                color: "#DCFCE7"
                AppIcon {
                    anchors.centerIn: parent
                    name: "check_circle"
                    size: 48
                    color: "#22C55E"
                }
            }
            Label {
                objectName: "billCompleteTitle"
                Layout.alignment: Qt.AlignHCenter
                textFormat: Text.PlainText
                text: "Bill Complete!"
                font.pixelSize: AppTypography.scaled(22)
                font.weight: Font.Bold
            }
            Label {
                objectName: "billCompleteNumber"
                Layout.alignment: Qt.AlignHCenter
                textFormat: Text.PlainText
                text: model.billNumberText
                opacity: 0.7
            }
            Label {
                objectName: "billCompleteTotal"
                Layout.alignment: Qt.AlignHCenter
                textFormat: Text.PlainText
                text: model.totalText
                font.pixelSize: AppTypography.scaled(28)
                font.weight: Font.Bold
                color: "#22C55E"
            }

            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                columns: 2
                columnSpacing: 8
                rowSpacing: 8
                AppButton {
                    objectName: "billCompletePrint"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    highlighted: false
                    label: "Print"
                    tapAction: () => model.print()
                }
                AppButton {
                    objectName: "billCompleteWhatsApp"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    highlighted: false
                    label: "WhatsApp"
                    tapAction: () => model.shareWhatsApp()
                }
                AppButton {
                    objectName: "billCompleteSms"
                    visible: model.offersSmsAndPdf
                    Layout.fillWidth: true
                    implicitHeight: 44
                    highlighted: false
                    label: "SMS"
                    tapAction: () => model.shareSms()
                }
                AppButton {
                    objectName: "billCompletePdf"
                    visible: model.offersSmsAndPdf
                    Layout.fillWidth: true
                    implicitHeight: 44
                    highlighted: false
                    label: "PDF"
                    tapAction: () => model.downloadPdf()
                }
            }
            AppButton {
                objectName: "billCompleteNewBill"
                Layout.fillWidth: true
                label: "NEW BILL"
                backgroundColor: AppColors.primary
                tapAction: () => model.newBill()
            }
        }
    }
}
