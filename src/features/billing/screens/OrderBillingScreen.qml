import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import shared.widgets
import features.billing
import core.routing
import features.orders

// "/orders/:id/bill": the live order with its coupon, service charge, payment, customer and
// points, and the bill made from it. A made bill closes the page and shows the completion dialog.
Page {
    id: screen

    property string orderId: ""
    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property OrderBillingScreenModel viewModel: OrderBillingScreenModel { orderId: screen.orderId }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shown: viewModel.status === ScreenModel.Ready

    function leave() {
        Navigator.back(OrdersRoutes.orders)
    }

    // The view-model has asked the shell for the completion dialog, which outlives the page.
    Connections {
        target: screen.viewModel
        function onBillGenerated(bill, note) { screen.leave() }
    }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            ToolButton {
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                onClicked: screen.leave()
            }
            Label {
                objectName: "billingTitle"
                Layout.fillWidth: true
                text: screen.viewModel.title
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                color: screen.shades.text
            }
        }
    }

    component Card: Rectangle {
        default property alias content: column.data
        property alias spacing: column.spacing
        Layout.fillWidth: true
        radius: 12
        color: screen.shades.card
        border.color: screen.shades.divider
        implicitHeight: column.implicitHeight + 32
        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "billingError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 460)
        visible: screen.viewModel.status === ScreenModel.Failed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: Material.color(Material.Red)
    }
    Label {
        objectName: "billingMissing"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        text: "Order not found"
        color: screen.shades.secondaryText
    }

    Flickable {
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

            Card {
                RowLayout {
                    spacing: 8
                    AppIcon { name: "receipt"; size: 22; color: AppColors.primary }
                    Label { text: screen.viewModel.orderNumberText; font.bold: true; font.pixelSize: 16; color: screen.shades.text }
                    Rectangle {
                        radius: 8
                        color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.1)
                        implicitWidth: typeChip.implicitWidth + 12
                        implicitHeight: typeChip.implicitHeight + 6
                        Label { id: typeChip; anchors.centerIn: parent; text: screen.viewModel.typeText; font.pixelSize: 12; color: AppColors.primary }
                    }
                    Item { Layout.fillWidth: true }
                }
                RowLayout {
                    spacing: 6
                    AppIcon { visible: screen.viewModel.tableName !== ""; name: "table_restaurant"; size: 16; color: screen.shades.secondaryText }
                    Label { visible: screen.viewModel.tableName !== ""; text: screen.viewModel.tableName; textFormat: Text.PlainText; color: screen.shades.secondaryText }
                    AppIcon { visible: screen.viewModel.waiterName !== ""; name: "person"; size: 16; color: screen.shades.secondaryText }
                    Label { visible: screen.viewModel.waiterName !== ""; text: screen.viewModel.waiterName; textFormat: Text.PlainText; color: screen.shades.secondaryText }
                    Item { Layout.fillWidth: true }
                    Label { objectName: "lineCount"; text: screen.viewModel.lineCountText; color: screen.shades.secondaryText }
                }
            }

            Card {
                spacing: 4
                Label { text: "Items"; font.bold: true; font.pixelSize: 16; color: screen.shades.text }
                Repeater {
                    model: screen.viewModel.lines
                    delegate: RowLayout {
                        required property var record
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { Layout.fillWidth: true; text: record.name; textFormat: Text.PlainText; elide: Text.ElideRight; color: screen.shades.text }
                            Label {
                                Layout.fillWidth: true
                                visible: record.notes !== ""
                                text: record.notes
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                                color: screen.shades.secondaryText
                            }
                        }
                        Label { text: record.amountText; color: screen.shades.text }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                RowLayout {
                    Label { Layout.fillWidth: true; text: "Subtotal"; font.bold: true; color: screen.shades.text }
                    Label { objectName: "itemsSubtotal"; text: screen.viewModel.subtotalText; font.bold: true; color: screen.shades.text }
                }
            }

            Card {
                Label { text: "Adjustments"; font.bold: true; font.pixelSize: 16; color: screen.shades.text }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.preferredWidth: 140; text: "Coupon"; color: screen.shades.text }
                    ProgressBar {
                        Layout.fillWidth: true
                        visible: screen.viewModel.couponsLoading
                        indeterminate: visible
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: screen.viewModel.couponsError !== ""
                        text: screen.viewModel.couponsError
                        color: Material.color(Material.Red)
                    }
                    BusyIndicator {
                        implicitWidth: 28
                        implicitHeight: 28
                        visible: screen.viewModel.validatingCoupon
                        running: visible
                    }
                    ComboBox {
                        objectName: "couponChoice"
                        Layout.fillWidth: true
                        visible: !screen.viewModel.couponsLoading && screen.viewModel.couponsError === ""
                                 && !screen.viewModel.validatingCoupon
                        enabled: !screen.viewModel.processing
                        model: screen.viewModel.coupons
                        textRole: "text"
                        valueRole: "id"
                        currentIndex: screen.viewModel.couponRow
                        displayText: currentIndex < 0 ? "" : currentText
                        onActivated: screen.viewModel.chooseCoupon(currentValue)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.preferredWidth: 140; text: "Service Charge (%)"; color: screen.shades.text }
                    ComboBox {
                        objectName: "serviceChoice"
                        Layout.fillWidth: true
                        model: [{ text: "None", value: 0 }, { text: "5%", value: 5 }, { text: "10%", value: 10 }]
                        textRole: "text"
                        valueRole: "value"
                        currentIndex: indexOfValue(screen.viewModel.serviceChargePercent)
                        Component.onCompleted: currentIndex = indexOfValue(screen.viewModel.serviceChargePercent)
                        onActivated: screen.viewModel.serviceChargePercent = currentValue
                    }
                }
            }

            Card {
                Label { text: "Payment Method"; font.bold: true; font.pixelSize: 16; color: screen.shades.text }
                RowLayout {
                    objectName: "paymentChoice"
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        model: [{ name: "cash", text: "Cash", glyph: "payments" },
                                { name: "upi", text: "UPI", glyph: "smartphone" },
                                { name: "udhar", text: "Credit", glyph: "credit_card" }]
                        delegate: LabelButton {
                            id: segment
                            required property var modelData
                            readonly property bool chosen: screen.viewModel.paymentMethod === modelData.name
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            flat: !chosen
                            highlighted: chosen
                            text: modelData.text
                            onClicked: screen.viewModel.setPaymentMethod(modelData.name)
                            contentItem: RowLayout {
                                spacing: 6
                                Item { Layout.fillWidth: true }
                                AppIcon { name: segment.modelData.glyph; size: 18; color: segment.chosen ? "white" : screen.shades.text }
                                Label { text: segment.text; color: segment.chosen ? "white" : screen.shades.text }
                                Item { Layout.fillWidth: true }
                            }
                        }
                    }
                }
            }

            ProgressBar {
                Layout.fillWidth: true
                visible: screen.viewModel.customersLoading
                indeterminate: visible
            }
            Label {
                Layout.fillWidth: true
                visible: screen.viewModel.customersError !== ""
                text: screen.viewModel.customersError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Material.color(Material.Red)
            }
            ColumnLayout {
                Layout.fillWidth: true
                visible: !screen.viewModel.customersLoading && screen.viewModel.customersError === ""
                spacing: 2
                Label { text: "Customer for credit or loyalty (optional)"; font.pixelSize: 12; color: screen.shades.secondaryText }
                ComboBox {
                    objectName: "customerChoice"
                    Layout.fillWidth: true
                    enabled: !screen.viewModel.processing
                    model: screen.viewModel.customers
                    textRole: "text"
                    valueRole: "id"
                    currentIndex: Math.max(screen.viewModel.customerRow, 0)
                    onActivated: screen.viewModel.chooseCustomer(currentValue)
                    delegate: ItemDelegate {
                        required property var record
                        required property int index
                        width: ListView.view ? ListView.view.width : implicitWidth
                        text: record.text
                        contentItem: Label { text: record.text; textFormat: Text.PlainText; elide: Text.ElideRight }
                    }
                }
            }

            LoyaltyCheckout {
                id: loyalty
                objectName: "loyaltyCheckout"
                Layout.fillWidth: true
                redemptionAllowed: screen.viewModel.redemptionAllowed
                enabled: !screen.viewModel.processing
                Binding { target: loyalty.viewModel; property: "customerId"; value: screen.viewModel.customerId }
                Binding { target: loyalty.viewModel; property: "subtotal"; value: screen.viewModel.subtotal }
                Binding { target: loyalty.viewModel; property: "offerDiscount"; value: screen.viewModel.couponDiscount }
                Binding { target: loyalty.viewModel; property: "redeemedPoints"; value: screen.viewModel.redeemedPoints }
                Binding { target: loyalty.viewModel; property: "pointsDiscount"; value: screen.viewModel.loyaltyDiscount }
                Connections {
                    target: loyalty.viewModel
                    function onApplyPoints(points, value) { screen.viewModel.applyPoints(points, value) }
                    function onRemovePoints() { screen.viewModel.removePoints() }
                }
            }

            Rectangle {
                objectName: "summaryCard"
                Layout.fillWidth: true
                radius: 12
                color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
                implicitHeight: summary.implicitHeight + 32
                ColumnLayout {
                    id: summary
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6
                    Repeater {
                        model: screen.viewModel.summary
                        delegate: ColumnLayout {
                            required property var record
                            Layout.fillWidth: true
                            spacing: 6
                            Rectangle { Layout.fillWidth: true; visible: record.emphasised; implicitHeight: 1; color: screen.shades.divider }
                            RowLayout {
                                Layout.fillWidth: true
                                Label {
                                    Layout.fillWidth: true
                                    text: record.label
                                    textFormat: Text.PlainText
                                    font.pixelSize: record.emphasised ? 20 : 14
                                    font.bold: record.emphasised
                                    color: screen.shades.text
                                }
                                Label {
                                    text: record.amountText
                                    font.pixelSize: record.emphasised ? 20 : 14
                                    font.bold: record.emphasised
                                    color: screen.shades.text
                                }
                            }
                        }
                    }
                }
            }

            LabelButton {
                id: generateButton
                objectName: "generateButton"
                Layout.fillWidth: true
                implicitHeight: 56
                highlighted: true
                enabled: screen.viewModel.canGenerate
                text: screen.viewModel.generateLabel
                onClicked: screen.viewModel.generateBill()
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        implicitWidth: 20
                        implicitHeight: 20
                        visible: screen.viewModel.processing
                        running: visible
                        Material.accent: "white"
                    }
                    AppIcon { visible: !screen.viewModel.processing; name: "receipt"; size: 20; color: "white" }
                    Label { text: generateButton.text; font.pixelSize: 16; color: "white" }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }
}
