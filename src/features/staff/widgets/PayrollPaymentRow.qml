import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.widgets
import features.staff

// One payment of the payroll table, in the header's shares: date, amount over its type, the
// channel, the net salary with the month's advances under it (salaries only), and the edit
// button when editing is allowed.
RowLayout {
    id: row

    // A PayrollPaymentModel.
    property var payment: null
    property string amountText: ""
    property string netSalaryText: ""
    // The PayrollPaymentModel advances of the payment's salary month, in the order given.
    property var advances: []
    property var editAction: null
    readonly property bool isAdvance: payment !== null && payment.type === "advance"
    readonly property var advanceLines: AttendanceText.advanceLines(payment, advances)

    // One share of the columns, as the header's.
    readonly property real unit: Math.max(0, width - 12 - 48 - 4 * 8) / 9

    spacing: 8

    Label {
        Layout.preferredWidth: row.unit * 2
        Layout.leftMargin: 12
        text: row.payment ? AttendanceText.paymentDate(row.payment.paidOn) : ""
    }
    ColumnLayout {
        Layout.preferredWidth: row.unit * 2
        spacing: 0
        Label { objectName: "amountText"; text: row.amountText; textFormat: Text.PlainText; font.weight: Font.DemiBold }
        Label {
            text: row.payment ? row.payment.typeLabel : ""
            font.pixelSize: 11
            color: row.isAdvance ? row.Material.color(Material.Red) : row.Material.primary
        }
    }
    Label {
        Layout.preferredWidth: row.unit * 3
        text: row.payment ? row.payment.paidThrough : ""
        textFormat: Text.PlainText
    }
    ColumnLayout {
        Layout.preferredWidth: row.unit * 2
        spacing: 0
        Label {
            objectName: "netSalaryText"
            visible: row.netSalaryText !== ""
            text: row.netSalaryText
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
        }
        Repeater {
            objectName: "advanceLines"
            model: row.advanceLines
            delegate: Label {
                required property string modelData
                text: modelData
                font.pixelSize: 11
                color: row.Material.color(Material.Red)
            }
        }
    }
    Item {
        Layout.preferredWidth: 48
        implicitHeight: 40
        ToolButton {
            id: editButton
            objectName: "editPaymentButton"
            anchors.centerIn: parent
            visible: typeof row.editAction === "function"
            contentItem: AppIcon { name: "edit"; size: 18 }
            PlainToolTip { visible: editButton.hovered; text: "Edit payment" }
            onClicked: row.editAction()
        }
    }
}
