import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.khata

// The sheets and the delete question of one customer's page or panel, opened when its model
// asks for them (the right was read again just then).
Item {
    id: sheets

    required property CustomerLedgerModel ledger
    property SnackBarHost messenger: null
    readonly property bool dark: Material.theme === Material.Dark

    function open(component) {
        const sheet = component.createObject(Overlay.overlay, { customer: sheets.ledger.customer, messenger: sheets.messenger })
        sheet.open()
    }

    Connections {
        target: sheets.ledger
        function onSheetRequested(kind) {
            if (kind === "credit")
                sheets.open(creditSheet)
            else if (kind === "payment")
                sheets.open(paymentSheet)
            else if (kind === "edit")
                sheets.open(editSheet)
            else if (kind === "delete")
                deleteDialog.open()
        }
    }

    Component {
        id: creditSheet
        GiveUdhaarModal { objectName: "giveUdhaarModal"; Material.theme: sheets.Material.theme; onClosed: destroy() }
    }
    Component {
        id: paymentSheet
        RecordPaymentModal { objectName: "recordPaymentModal"; Material.theme: sheets.Material.theme; onClosed: destroy() }
    }
    Component {
        id: editSheet
        AddCustomerModal { objectName: "addCustomerModal"; Material.theme: sheets.Material.theme; onClosed: destroy() }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteCustomerDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        // Fitted to the window only while shown: bound to it from the start, the wrapped question's
        // height looped while the window was still being laid out.
        width: visible ? Math.min(420, parent.width - 32) : 420
        modal: true
        title: "Delete Customer?"
        contentItem: Label {
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: sheets.ledger.deleteQuestion
        }
        footer: DialogButtonBox {
            background: null
            Button {
                objectName: "cancelDelete"
                text: "CANCEL"
                flat: true
                onClicked: deleteDialog.close()
            }
            Button {
                objectName: "confirmDelete"
                text: "DELETE"
                Material.background: "#EF4444"
                Material.foreground: "white"
                onClicked: {
                    deleteDialog.close()
                    sheets.ledger.deleteCustomer()
                }
            }
        }
    }
}
