import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.khata

// Credit given to `customer` outside a sale: the amount, a note and the balance it leads to.
LedgerSheet {
    id: sheet

    readonly property GiveUdhaarModel viewModel: GiveUdhaarModel {
        customer: sheet.customer
        messenger: sheet.messenger
    }
    readonly property color red: "#EF4444"
    readonly property color green: "#22C55E"
    readonly property color amber: "#F59E0B"
    sheetModel: viewModel

    Connections {
        target: sheet.viewModel
        function onLargeCreditAsked(question) {
            largeDialog.question = question
            largeDialog.open()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        AppIcon { name: "remove_circle"; size: 26; color: sheet.red }
        Label { Layout.fillWidth: true; text: "Give Udhaar (Credit)"; font.pixelSize: 20; font.bold: true; color: sheet.shades.text }
        ToolButton {
            objectName: "udhaarClose"
            contentItem: AppIcon { name: "close"; size: 22; color: sheet.shades.text }
            onClicked: sheet.close()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: customerRow.implicitHeight + 24
        radius: 12
        color: Qt.rgba(0.94, 0.27, 0.27, 0.08)
        RowLayout {
            id: customerRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: sheet.red
                Label { anchors.centerIn: parent; text: sheet.viewModel.letter; color: "white"; font.bold: true }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { Layout.fillWidth: true; text: sheet.viewModel.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.bold: true; color: sheet.shades.text }
                Label {
                    objectName: "udhaarCurrent"
                    text: "Current बाकी: " + sheet.viewModel.balanceText
                    font.family: AppTypography.hindiFamily
                    font.bold: true
                    color: sheet.viewModel.owes ? sheet.red : sheet.green
                }
            }
        }
    }

    AppTextField {
        objectName: "udhaarAmount"
        Layout.fillWidth: true
        label: "Credit Amount"
        hint: "0.00"
        prefixText: "₹ "
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        inputFilter: (text) => CurrencyInput.leadingAmount(text)
        text: sheet.viewModel.amountText
        onTextChanged: sheet.viewModel.amountText = text
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: [100, 500, 1000, 2000]
            delegate: Button {
                required property int modelData
                objectName: "udhaarQuick" + modelData
                text: "₹" + modelData
                flat: true
                onClicked: sheet.viewModel.chooseQuick(modelData)
            }
        }
    }

    AppTextField {
        objectName: "udhaarNote"
        Layout.fillWidth: true
        label: "Reason / Note"
        hint: "e.g., Grocery items, Bill #123"
        text: sheet.viewModel.note
        onTextChanged: sheet.viewModel.note = text
    }

    Rectangle {
        objectName: "udhaarPreview"
        visible: sheet.viewModel.showsPreview
        Layout.fillWidth: true
        implicitHeight: 48
        radius: 10
        color: Qt.rgba(0.96, 0.62, 0.04, 0.12)
        border.color: sheet.amber
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            AppIcon { name: "warning"; size: 20; color: sheet.amber }
            Label { objectName: "udhaarPreviewText"; Layout.fillWidth: true; text: "New बाकी: " + sheet.viewModel.previewText; font.family: AppTypography.hindiFamily; font.bold: true; color: sheet.red }
        }
    }

    AppButton {
        objectName: "giveUdhaar"
        Layout.fillWidth: true
        label: "➖ GIVE UDHAAR"
        backgroundColor: sheet.red
        busy: sheet.viewModel.busy
        enabled: sheet.viewModel.canGive
        tapAction: () => sheet.viewModel.give()
    }

    AppDialog {
        id: largeDialog
        objectName: "largeCreditDialog"
        property string question
        parent: Overlay.overlay
        anchors.centerIn: parent
        // Fitted to the window only while shown: bound to it from the start, the wrapped question's
        // height looped while the window was still being laid out.
        width: visible ? Math.min(420, parent.width - 32) : 420
        modal: true
        title: "Large Credit Amount"
        contentItem: Label { wrapMode: Text.Wrap; textFormat: Text.PlainText; text: largeDialog.question }
        footer: DialogButtonBox {
            background: null
            Button { objectName: "largeCancel"; text: "Cancel"; flat: true; onClicked: largeDialog.close() }
            Button {
                objectName: "largeConfirm"
                text: "Confirm"
                Material.background: sheet.red
                Material.foreground: "white"
                onClicked: {
                    largeDialog.close()
                    if (sheet.opened)
                        sheet.viewModel.confirmLarge()
                }
            }
        }
    }
}
