import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.khata

// Money `customer` pays back, in cash or by UPI, optionally against one of its credit bills.
LedgerSheet {
    id: sheet

    readonly property RecordPaymentModel viewModel: RecordPaymentModel {
        customer: sheet.customer
        messenger: sheet.messenger
    }
    readonly property color red: "#EF4444"
    readonly property color green: "#22C55E"
    sheetModel: viewModel
    heightShare: 0.85

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        AppIcon { name: "currency_rupee"; size: 26; color: sheet.green }
        Label { Layout.fillWidth: true; text: "Record Payment"; font.pixelSize: 20; font.bold: true; color: sheet.shades.text }
        ToolButton {
            objectName: "paymentClose"
            contentItem: AppIcon { name: "close"; size: 22; color: sheet.shades.text }
            onClicked: sheet.close()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: payer.implicitHeight + 24
        radius: 12
        color: Qt.rgba(0.13, 0.77, 0.37, 0.08)
        RowLayout {
            id: payer
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: AppColors.primary
                Label { anchors.centerIn: parent; text: sheet.viewModel.letter; color: "white"; font.bold: true }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { Layout.fillWidth: true; text: sheet.viewModel.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.bold: true; color: sheet.shades.text }
                Label {
                    objectName: "paymentBalance"
                    text: "बाकी: " + sheet.viewModel.balanceText
                    font.family: AppTypography.hindiFamily
                    font.bold: true
                    color: sheet.viewModel.owes ? sheet.red : sheet.green
                }
            }
        }
    }

    ProgressBar {
        visible: sheet.viewModel.billsState === RecordPaymentModel.Loading
        Layout.fillWidth: true
        indeterminate: true
    }
    Label {
        objectName: "billsError"
        visible: sheet.viewModel.billsState === RecordPaymentModel.Failed
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: sheet.viewModel.billsError
        color: sheet.red
    }
    ColumnLayout {
        visible: sheet.viewModel.billsState === RecordPaymentModel.Ready
        Layout.fillWidth: true
        spacing: 2
        Label { text: "Apply collection to a bill"; font.pixelSize: 12; color: sheet.shades.secondaryText }
        ComboBox {
            objectName: "paymentBill"
            Layout.fillWidth: true
            enabled: !sheet.viewModel.busy
            model: sheet.viewModel.billLabels
            currentIndex: sheet.viewModel.billIndex
            onActivated: (index) => sheet.viewModel.billIndex = index
        }
        Label { text: "Select a credit bill to earn points after full collection."; font.pixelSize: 11; color: sheet.shades.secondaryText }
    }

    AppTextField {
        objectName: "paymentAmount"
        Layout.fillWidth: true
        label: "Amount Received"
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
            model: [100, 500, 1000]
            delegate: Button {
                required property int modelData
                objectName: "paymentQuick" + modelData
                text: "₹" + modelData
                flat: true
                onClicked: sheet.viewModel.chooseQuick(modelData)
            }
        }
        Button {
            objectName: "paymentFull"
            text: "Full Amount"
            flat: true
            background: Rectangle { radius: 8; color: Qt.rgba(0.13, 0.77, 0.37, 0.12); border.color: sheet.green }
            onClicked: sheet.viewModel.fullAmount()
        }
    }

    Label { text: "Payment Mode"; font.bold: true; color: sheet.shades.text }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Repeater {
            model: [["Cash", "payments", "cash"], ["UPI", "qr_code", "upi"]]
            delegate: Button {
                id: modeButton
                required property var modelData
                readonly property bool selected: sheet.viewModel.mode === modelData[2]
                objectName: "paymentMode_" + modelData[2]
                Layout.fillWidth: true
                implicitHeight: 48
                background: Rectangle {
                    radius: 10
                    color: modeButton.selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.1) : "transparent"
                    border.width: modeButton.selected ? 2 : 1
                    border.color: modeButton.selected ? AppColors.primary : sheet.shades.divider
                }
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    AppIcon { name: modeButton.modelData[1]; size: 18; color: modeButton.selected ? AppColors.primary : sheet.shades.text }
                    Label { text: modeButton.modelData[0]; font.bold: modeButton.selected; color: modeButton.selected ? AppColors.primary : sheet.shades.text }
                    Item { Layout.fillWidth: true }
                }
                onClicked: sheet.viewModel.mode = modeButton.modelData[2]
            }
        }
    }

    AppTextField {
        objectName: "paymentNote"
        Layout.fillWidth: true
        label: "Note (Optional)"
        hint: "e.g., Partial payment"
        text: sheet.viewModel.note
        onTextChanged: sheet.viewModel.note = text
    }

    Rectangle {
        objectName: "newBalance"
        visible: sheet.viewModel.showsNewBalance
        Layout.fillWidth: true
        implicitHeight: 44
        radius: 10
        color: Qt.rgba(0.5, 0.5, 0.5, 0.08)
        Label {
            objectName: "newBalanceText"
            anchors.centerIn: parent
            text: "New Balance: " + sheet.viewModel.newBalanceText
            font.bold: true
            color: sheet.viewModel.newBalanceOwed ? sheet.red : sheet.green
        }
    }

    AppButton {
        objectName: "recordPayment"
        Layout.fillWidth: true
        label: "✅ RECORD PAYMENT"
        backgroundColor: sheet.green
        busy: sheet.viewModel.busy
        enabled: sheet.viewModel.canRecord
        tapAction: () => sheet.viewModel.record()
    }
}
