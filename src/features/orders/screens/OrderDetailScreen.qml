import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.orders
import core.routing

// "/orders/:id": one order live, its lines with their kitchen states, and the actions its
// status and the user's rights allow.
Page {
    id: screen

    property string orderId: ""
    property string tableId: ""
    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property OrderDetailScreenModel viewModel: OrderDetailScreenModel {
        orderId: screen.orderId
        tableId: screen.tableId
    }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shown: viewModel.status === ScreenModel.Ready

    // A button with a glyph of the icon font before its text.
    component IconLabelButton: LabelButton {
        id: iconButton
        property string glyph: ""
        contentItem: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            AppIcon {
                name: iconButton.glyph
                size: 18
                color: iconButton.highlighted ? "white" : AppColors.primary
            }
            Label {
                text: iconButton.text
                font: iconButton.font
                color: iconButton.highlighted ? "white" : AppColors.primary
            }
            Item { Layout.fillWidth: true }
        }
    }

    function leave() {
        Navigator.back(OrdersRoutes.orders)
    }

    Connections {
        target: screen.viewModel
        function onPushRequested(location) { Navigator.push(location) }
        function onReplaceRequested(location) {
            if (Navigator.pop())
                Navigator.push(location)
            else
                Navigator.go(location)
        }
        function onCancelConfirmationRequested() { cancelDialog.open() }
        function onCloseRequested() {
            if (screen.viewModel.status === ScreenModel.Empty) {
                Navigator.pop()
            } else {
                screen.leave()
            }
        }
    }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                onClicked: screen.leave()
            }
            Label {
                objectName: "orderTitle"
                Layout.fillWidth: true
                text: screen.viewModel.title
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                color: screen.shades.text
            }
            ToolButton {
                objectName: "actionsButton"
                visible: screen.shown && screen.viewModel.showsMenu
                contentItem: AppIcon { name: "more_vert"; size: 22; color: screen.shades.text }
                onClicked: actionsMenu.open()
                Menu {
                    id: actionsMenu
                    Repeater {
                        model: screen.viewModel.menuEntries
                        MenuItem {
                            required property var modelData
                            text: modelData.text
                            Material.foreground: modelData.danger ? Material.color(Material.Red) : undefined
                            onTriggered: screen.viewModel.handleAction(modelData.key)
                        }
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "orderError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 460)
        visible: screen.viewModel.status === ScreenModel.Failed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: Material.color(Material.Red)
    }
    ColumnLayout {
        objectName: "orderMissing"
        anchors.centerIn: parent
        spacing: 12
        visible: screen.viewModel.status === ScreenModel.Empty
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "receipt_long"; size: 56; color: "#9E9E9E" }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Order not found or already closed"
            color: screen.shades.secondaryText
        }
        IconLabelButton {
            objectName: "startNewOrderButton"
            Layout.alignment: Qt.AlignHCenter
            visible: screen.viewModel.showsTableActions
            highlighted: true
            glyph: "add"
            text: "Start New Order for Table"
            onClicked: screen.viewModel.startNewOrderForTable()
        }
        LabelButton {
            objectName: "markAvailableButton"
            Layout.alignment: Qt.AlignHCenter
            visible: screen.viewModel.showsTableActions
            flat: true
            text: "Mark Table as Available"
            onClicked: screen.viewModel.markTableAvailable()
        }
    }

    Flickable {
        objectName: "orderBody"
        anchors.fill: parent
        visible: screen.shown
        contentHeight: body.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            AppCard {
                padding: 0
                Layout.fillWidth: true
                implicitHeight: head.implicitHeight + 24
                ColumnLayout {
                    id: head
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6
                    Repeater {
                        model: screen.viewModel.headRows
                        RowLayout {
                            required property var modelData
                            spacing: 0
                            Label {
                                Layout.preferredWidth: 80
                                text: modelData.label
                                font.pixelSize: 12
                                color: "#9E9E9E"
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.value
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: screen.shades.text
                            }
                        }
                    }
                }
            }

            Label { text: "Items"; font.bold: true; font.pixelSize: 16; color: screen.shades.text }

            Repeater {
                model: screen.viewModel.lines
                delegate: Rectangle {
                    id: lineCard
                    required property var record
                    Layout.fillWidth: true
                    radius: 10
                    color: screen.shades.card
                    border.color: screen.shades.divider
                    implicitHeight: Math.max(lineRow.implicitHeight, 40) + 20
                    RowLayout {
                        id: lineRow
                        x: 10
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Rectangle { implicitWidth: 8; implicitHeight: 40; radius: 4; color: lineCard.record.statusColor }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: lineCard.record.title
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                                color: screen.shades.text
                            }
                            Label { text: lineCard.record.amountText; font.pixelSize: 12; color: screen.shades.secondaryText }
                            Label {
                                Layout.fillWidth: true
                                visible: lineCard.record.notes !== ""
                                text: lineCard.record.notes
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                font.italic: true
                                color: "#E65100"
                            }
                        }
                        ComboBox {
                            objectName: "lineState"
                            visible: screen.viewModel.editable
                            flat: true
                            font.pixelSize: 12
                            implicitWidth: 130
                            model: screen.viewModel.lineStates
                            textRole: "label"
                            valueRole: "name"
                            currentIndex: lineCard.record.statusIndex
                            onActivated: screen.viewModel.setLineStatus(lineCard.record.index, currentValue)
                        }
                        Rectangle {
                            objectName: "lineChip"
                            visible: !screen.viewModel.editable
                            radius: 8
                            color: Qt.rgba(lineCard.record.statusColor.r, lineCard.record.statusColor.g, lineCard.record.statusColor.b, 0.15)
                            implicitWidth: chipText.implicitWidth + 12
                            implicitHeight: chipText.implicitHeight + 6
                            Label {
                                id: chipText
                                anchors.centerIn: parent
                                text: lineCard.record.statusLabel
                                font.pixelSize: 12
                                color: lineCard.record.statusColor
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                radius: 12
                color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.05)
                implicitHeight: 56
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    Label { Layout.fillWidth: true; text: "Total"; font.bold: true; font.pixelSize: 18; color: screen.shades.text }
                    Label {
                        objectName: "orderTotal"
                        text: screen.viewModel.totalText
                        font.bold: true
                        font.pixelSize: 18
                        color: AppColors.primary
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: screen.viewModel.showsMarkServed || screen.viewModel.showsGenerateBill
                spacing: 12
                IconLabelButton {
                    objectName: "markServedButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    visible: screen.viewModel.showsMarkServed
                    text: "Mark Served"
                    glyph: "room_service"
                    onClicked: screen.viewModel.markServed()
                }
                IconLabelButton {
                    objectName: "generateBillButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    visible: screen.viewModel.showsGenerateBill
                    highlighted: true
                    text: "Generate Bill"
                    glyph: "receipt"
                    onClicked: screen.viewModel.handleAction("generate_bill")
                }
            }
        }
    }

    AppDialog {
        id: cancelDialog
        objectName: "cancelDialog"
        anchors.centerIn: parent
        modal: true
        title: "Cancel Order?"
        width: Math.min(screen.width - 48, 400)
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        contentItem: Label {
            wrapMode: Text.Wrap
            text: screen.viewModel.cancelQuestion
        }
        footer: DialogButtonBox {
            background: null
            LabelButton { text: "Keep Order"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            LabelButton {
                text: "Cancel Order"
                flat: true
                Material.foreground: Material.color(Material.Red)
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: screen.viewModel.cancelOrder()
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }
}
