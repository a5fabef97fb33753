import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing
import features.khata
import shared.widgets

// The payment sheet of phones and tablets, over the page's PaymentModalModel: the amounts, the
// guest, the payment method, the credit amount, the coupon, the loyalty points and COMPLETE BILL.
Drawer {
    id: sheet

    property PaymentModalModel viewModel: null
    // The page's snack-bar host, for the add-customer sheet.
    property SnackBarHost messenger: null
    readonly property ShellPalette shades: ShellPalette { dark: sheet.Material.theme === Material.Dark }

    edge: Qt.BottomEdge
    width: parent ? parent.width : 400
    height: Math.min(parent ? parent.height : 800, body.implicitHeight + 32)
    modal: true
    Overlay.modal: ModalDim { dark: sheet.shades.dark }
    interactive: false
    closePolicy: Popup.CloseOnEscape

    background: Rectangle { color: sheet.shades.card; radius: 20 }

    // Method name → face: icon text, label and colour.
    readonly property var methods: [
        { name: "cash", icon: "💵", label: "Cash", color: "#22C55E" },
        { name: "upi", icon: "📱", label: "UPI", color: "#6366F1" },
        { name: "udhar", icon: "📒", label: "Credit", color: "#EF4444" }
    ]

    Component {
        id: addCustomerSheet
        AddCustomerModal { objectName: "addCustomerModal"; Material.theme: sheet.Material.theme; onClosed: destroy() }
    }

    Connections {
        target: sheet.viewModel
        function onOpenExternally(url) { Qt.openUrlExternally(url) }
        function onCloseRequested() { sheet.close() }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: body.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            enabled: sheet.viewModel !== null

            RowLayout {
                Layout.fillWidth: true
                AppIcon { name: "payment"; size: 24; color: AppColors.primary }
                Label {
                    objectName: "paymentTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "Payment"
                    font.pixelSize: AppTypography.scaled(20)
                    font.weight: Font.Bold
                }
                ToolButton {
                    objectName: "paymentClose"
                    contentItem: AppIcon { name: "close"; size: 22; color: sheet.shades.text }
                    onClicked: sheet.close()
                }
            }

            // The amounts.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                readonly property bool coupon: sheet.viewModel && sheet.viewModel.hasCoupon
                RowLayout {
                    visible: parent.coupon
                    Label { textFormat: Text.PlainText; text: "Subtotal:"; opacity: 0.7; Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: sheet.viewModel ? sheet.viewModel.subtotalText : "" }
                }
                RowLayout {
                    visible: parent.coupon
                    AppIcon { name: "local_offer"; size: 16; color: "#22C55E" }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: sheet.viewModel ? sheet.viewModel.appliedCouponCode : ""
                        color: "#16A34A"
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: "-" + (sheet.viewModel ? sheet.viewModel.couponDiscountText : "")
                        color: "#16A34A"
                    }
                }
                Rectangle { visible: parent.coupon; Layout.fillWidth: true; height: 1; color: sheet.shades.divider }
                RowLayout {
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "Total: "
                        font.pixelSize: AppTypography.scaled(18)
                        font.weight: Font.Bold
                    }
                    Label {
                        objectName: "paymentTotal"
                        textFormat: Text.PlainText
                        text: sheet.viewModel ? sheet.viewModel.totalText : ""
                        font.pixelSize: AppTypography.scaled(22)
                        font.weight: Font.Bold
                        color: AppColors.primary
                    }
                }
            }

            // The guest.
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "Guest (Optional)"
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    objectName: "addGuest"
                    contentItem: AppIcon { name: "person_add"; size: 22; color: AppColors.primary }
                    ToolTip.visible: hovered
                    ToolTip.text: "Add Guest"
                    // Over this sheet; the new customer is not picked, it turns up in the selector.
                    onClicked: (addCustomerSheet.createObject(Overlay.overlay, { messenger: sheet.messenger }) as AddCustomerModal).open()
                }
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: guests.visible ? guests.implicitHeight : 32
                readonly property int list: sheet.viewModel ? sheet.viewModel.status : ScreenModel.Loading

                BusyIndicator {
                    anchors.left: parent.left
                    width: 28; height: 28
                    visible: parent.list === ScreenModel.Loading
                    running: visible
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: parent.list === ScreenModel.Failed
                    textFormat: Text.PlainText
                    text: "Could not load customers"
                    color: "#EF4444"
                }
                RowLayout {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    visible: parent.list === ScreenModel.Empty
                    AppIcon { name: "info"; size: 18; color: sheet.shades.secondaryText }
                    Label {
                        objectName: "noGuestsHint"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "No customers in Khata. Add from Khata screen."
                        wrapMode: Text.Wrap
                        opacity: 0.7
                    }
                }
                ComboBox {
                    id: guests
                    objectName: "guestSelector"
                    width: parent.width
                    visible: parent.list === ScreenModel.Ready
                    // "No guest" first, then the ledger.
                    model: sheet.viewModel ? sheet.viewModel.guests : null
                    textRole: "label"
                    valueRole: "id"
                    currentIndex: sheet.viewModel ? sheet.viewModel.selectedGuestRow : -1
                    displayText: currentIndex < 0 ? "Select guest" : currentText
                    onActivated: index => sheet.viewModel.selectGuestById(valueAt(index))
                    delegate: ItemDelegate {
                        width: ListView.view.width
                        contentItem: RowLayout {
                            spacing: 8
                            Rectangle {
                                visible: model.id !== ""
                                width: 28; height: 28; radius: 14
                                color: AppColors.primaryBg
                                Label {
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: model.badge
                                    font.weight: Font.Bold
                                    color: AppColors.primary
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: model.label
                                elide: Text.ElideRight
                            }
                            Label {
                                visible: model.balance > 0
                                textFormat: Text.PlainText
                                text: model.balanceText
                                color: "#EF4444"
                            }
                        }
                    }
                }
            }

            // The payment method.
            Label { textFormat: Text.PlainText; text: "Payment Method"; font.weight: Font.DemiBold }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: sheet.methods
                    delegate: AbstractButton {
                        id: method
                        objectName: "method_" + modelData.name
                        readonly property bool selected: sheet.viewModel && sheet.viewModel.paymentMethod === modelData.name
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 68
                        onClicked: sheet.viewModel.setPaymentMethod(modelData.name)
                        background: Rectangle {
                            radius: 12
                            color: method.selected ? Qt.alpha(modelData.color, 0.1) : "transparent"
                            border.width: method.selected ? 2 : 1
                            border.color: method.selected ? modelData.color : sheet.shades.divider
                        }
                        contentItem: ColumnLayout {
                            spacing: 2
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                textFormat: Text.PlainText
                                text: modelData.icon
                                font.pixelSize: AppTypography.scaled(20)
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                textFormat: Text.PlainText
                                text: modelData.label
                                font.weight: method.selected ? Font.Bold : Font.Normal
                                color: method.selected ? modelData.color : sheet.shades.text
                            }
                        }
                    }
                }
            }

            AppButton {
                objectName: "sendPaymentLink"
                Layout.fillWidth: true
                implicitHeight: 48
                visible: sheet.viewModel && sheet.viewModel.paymentMethod === "upi"
                label: "Send Payment Link"
                backgroundColor: "#6366F1"
                tapAction: () => sheet.viewModel.sendPaymentLink()
            }

            // The credit amount.
            Rectangle {
                Layout.fillWidth: true
                visible: sheet.viewModel && sheet.viewModel.paymentMethod === "udhar" && !sheet.viewModel.selectedGuestId
                implicitHeight: warning.implicitHeight + 20
                radius: 8
                color: "#FEF3C7"
                Label {
                    id: warning
                    anchors.centerIn: parent
                    width: parent.width - 20
                    textFormat: Text.PlainText
                    text: "Please select a guest for Udhar payment"
                    color: "#B45309"
                    wrapMode: Text.Wrap
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                visible: sheet.viewModel && sheet.viewModel.creditLabel.length > 0
                spacing: 6
                Label { textFormat: Text.PlainText; text: sheet.viewModel ? sheet.viewModel.creditLabel : "" }
                TextField {
                    id: credit
                    objectName: "creditAmount"
                    Layout.fillWidth: true
                    placeholderText: "0"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    leftPadding: 30
                    rightPadding: full.width + 8
                    text: sheet.viewModel ? sheet.viewModel.creditAmountText : ""
                    onTextEdited: sheet.viewModel.creditAmountText = text
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10
                        textFormat: Text.PlainText
                        text: "₹ "
                    }
                    ToolButton {
                        id: full
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Full"
                        onClicked: sheet.viewModel.fillFullAmount()
                    }
                }
                Label {
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: sheet.viewModel ? sheet.viewModel.creditSplitText : ""
                    opacity: 0.7
                }
            }

            // The coupon.
            RowLayout {
                Layout.fillWidth: true
                visible: sheet.viewModel && !sheet.viewModel.hasCoupon
                spacing: 8
                TextField {
                    id: coupon
                    objectName: "couponCode"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    placeholderText: "Coupon code"
                    inputMethodHints: Qt.ImhUppercaseOnly
                    text: sheet.viewModel ? sheet.viewModel.couponCode : ""
                    onTextEdited: sheet.viewModel.couponCode = text.toUpperCase()
                    onAccepted: sheet.viewModel.applyCoupon()
                    bottomPadding: couponError.visible ? couponError.height + 12 : 8
                    Label {
                        id: couponError
                        anchors.bottom: parent.bottom
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        visible: text.length > 0
                        textFormat: Text.PlainText
                        text: sheet.viewModel ? sheet.viewModel.couponError : ""
                        color: "#EF4444"
                        font.pixelSize: AppTypography.scaled(12)
                    }
                }
                AppButton {
                    objectName: "applyCoupon"
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: 48
                    highlighted: false
                    label: "Apply"
                    busy: sheet.viewModel && sheet.viewModel.applyingCoupon
                    tapAction: () => sheet.viewModel.applyCoupon()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                visible: sheet.viewModel && sheet.viewModel.hasCoupon
                implicitHeight: 44
                radius: 8
                color: "#DCFCE7"
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: sheet.viewModel ? sheet.viewModel.appliedCouponCode + " applied — saving "
                                                + sheet.viewModel.couponDiscountText : ""
                        color: "#15803D"
                        elide: Text.ElideRight
                    }
                    ToolButton {
                        objectName: "removeCoupon"
                        contentItem: AppIcon { name: "close"; size: 18; color: "#15803D" }
                        onClicked: sheet.viewModel.removeCoupon()
                    }
                }
            }

            LoyaltyCheckout {
                objectName: "loyaltyCheckout"
                Layout.fillWidth: true
                redemptionAllowed: !(sheet.viewModel && sheet.viewModel.paymentMethod === "udhar")
                enabled: !(sheet.viewModel && sheet.viewModel.busy)
            }

            AppButton {
                objectName: "completeBill"
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: 56
                label: "COMPLETE BILL"
                backgroundColor: "#22C55E"
                busy: sheet.viewModel && sheet.viewModel.busy
                enabled: sheet.viewModel && sheet.viewModel.canComplete
                tapAction: () => sheet.viewModel.completeBill()
            }
        }
    }
}
