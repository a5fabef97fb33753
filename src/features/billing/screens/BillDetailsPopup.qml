import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// One bill's details: its guest, moment and payment, its item lines and its total. `bill` is
// the history's BillDetails of the bill.
AppDialog {
    id: dialog

    property var bill: null
    readonly property ShellPalette shades: ShellPalette { dark: dialog.Material.theme === Material.Dark }

    modal: true
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 48)
    padding: 20
    Material.accent: AppColors.primary

    component InfoRow: RowLayout {
        property string label
        property string value
        Layout.fillWidth: true
        Label { text: parent.label; color: dialog.shades.secondaryText }
        Item { Layout.fillWidth: true }
        Label { text: parent.value; textFormat: Text.PlainText; font.weight: Font.DemiBold; color: dialog.shades.text }
    }

    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 12 }
        AppIcon { name: "receipt"; size: 24; color: AppColors.primary }
        Label {
            objectName: "detailsTitle"
            Layout.topMargin: 20
            text: dialog.bill ? dialog.bill.title : ""
            font.pixelSize: 20
            font.bold: true
            color: dialog.shades.text
        }
        Item { Layout.fillWidth: true }
    }

    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 8
            InfoRow { objectName: "detailsGuest"; label: "Guest"; value: dialog.bill ? dialog.bill.guest : "" }
            InfoRow { label: "Date"; value: dialog.bill ? dialog.bill.date : "" }
            InfoRow { label: "Payment"; value: dialog.bill ? dialog.bill.payment : "" }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: dialog.shades.divider }
            Label { text: "Items"; font.weight: Font.DemiBold; color: dialog.shades.text }
            Repeater {
                model: dialog.bill ? dialog.bill.lines : []
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Label {
                        objectName: "detailsLine"
                        Layout.fillWidth: true
                        text: modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: dialog.shades.text
                    }
                    Label { text: modelData.amount; color: dialog.shades.text }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: dialog.shades.divider }
            InfoRow { objectName: "detailsTotal"; label: "Total"; value: dialog.bill ? dialog.bill.total : "" }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "detailsClose"
            text: "Close"
            flat: true
            onClicked: dialog.close()
        }
    }
}
