import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.widgets
import features.menu

// The guest menu's checkout: the table and special instructions, the cart's count and total,
// and "Place Order". It closes and clears once the order is written.
Drawer {
    id: sheet
    objectName: "checkoutSheet"

    property CustomerMenuScreenModel viewModel: null
    property var design: ({})

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 0
    height: Math.min(content.implicitHeight + 32, parent ? parent.height : 0)
    parent: Overlay.overlay
    Material.theme: design.dark ? Material.Dark : Material.Light
    Material.accent: design.accent
    background: Rectangle { color: sheet.design.card; radius: 16 }

    Connections {
        target: sheet.viewModel
        function onOrderPlaced() {
            sheet.close()
            table.text = ""
            notes.text = ""
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: Math.min(parent.width - 32, 600)
            spacing: 0
            Label {
                text: "Place Your Order"
                font.pixelSize: 22
                font.bold: true
                color: sheet.design.text
            }
            TextField {
                id: table
                objectName: "tableField"
                Layout.fillWidth: true
                Layout.topMargin: 16
                placeholderText: "Table Number"
                inputMethodHints: Qt.ImhUppercaseOnly
                leftPadding: 40
                AppIcon { x: 8; anchors.verticalCenter: parent.verticalCenter; name: "table_restaurant"; size: 20; color: sheet.design.muted }
                ToolTip.text: "Enter your table number"
            }
            TextArea {
                id: notes
                objectName: "notesField"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.maximumHeight: 80
                placeholderText: "Special instructions (optional)"
                wrapMode: TextEdit.Wrap
                leftPadding: 40
                AppIcon { x: 8; y: 14; name: "notes"; size: 20; color: sheet.design.muted }
            }
            Label {
                objectName: "checkoutLine"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                text: sheet.viewModel ? sheet.viewModel.checkoutLine : ""
                font.bold: true
                color: sheet.design.text
            }
            Button {
                objectName: "placeOrderButton"
                Layout.fillWidth: true
                Layout.topMargin: 16
                highlighted: true
                enabled: sheet.viewModel && !sheet.viewModel.placing
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        visible: sheet.viewModel && sheet.viewModel.placing
                        running: visible
                        implicitWidth: 18
                        implicitHeight: 18
                    }
                    AppIcon {
                        visible: !(sheet.viewModel && sheet.viewModel.placing)
                        name: "send"
                        size: 18
                        color: sheet.design.onAccent
                    }
                    Label { text: "Place Order"; font.bold: true; color: sheet.design.onAccent }
                    Item { Layout.fillWidth: true }
                }
                onClicked: sheet.viewModel.placeOrder(table.text, notes.text)
            }
        }
    }
}
