import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing
import features.khata
import shared.widgets

// The till's cart panel: the lines with their steppers, then a scrolling summary with the
// coupon, the loyalty points, the payment method, the payment link or the credit amount, and
// the checkout.
AppCard {
    id: panel

    property WebCartSectionModel viewModel: null
    // The page's snack-bar host, for the add-customer sheet.
    property SnackBarHost messenger: null
    readonly property PaymentModalModel sale: viewModel ? viewModel.sale : null
    readonly property var lines: viewModel ? viewModel.lines : []
    readonly property ShellPalette shades: ShellPalette { dark: panel.Material.theme === Material.Dark }
    readonly property color muted: shades.secondaryText
    readonly property color divider: shades.divider

    padding: 16

    // Over the whole window; the new customer is not picked, it turns up in the guest search.
    function showAddCustomerModal() {
        (addCustomerSheet.createObject(Overlay.overlay, { messenger: panel.messenger }) as AddCustomerModal).open()
    }
    Component {
        id: addCustomerSheet
        AddCustomerModal { objectName: "addCustomerModal"; Material.theme: panel.Material.theme; onClosed: destroy() }
    }

    Connections {
        target: panel.viewModel
        function onCouponPickerRequested(coupons) { couponPicker.openWith(coupons) }
    }
    Connections {
        target: panel.sale
        function onOpenExternally(url) { Qt.openUrlExternally(url) }
        function onChanged() {
            if (creditField.text !== panel.sale.creditAmountText)
                creditField.text = panel.sale.creditAmountText
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        // The guest: a search over the credit customers, and the chosen one below it.
        ColumnLayout {
            id: guestBlock
            objectName: "guestBlock"
            Layout.fillWidth: true
            spacing: 6
            readonly property int status: panel.viewModel ? panel.viewModel.status : ScreenModel.Loading
            Label {
                text: "GUEST DETAILS"
                font.pixelSize: AppTypography.scaled(11)
                font.weight: Font.Bold
                font.letterSpacing: 0.8
                color: panel.muted
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon { name: "person"; size: 22; color: panel.muted }
                Label {
                    objectName: "guestListState"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    verticalAlignment: Text.AlignVCenter
                    visible: guestBlock.status !== ScreenModel.Ready
                    text: guestBlock.status === ScreenModel.Failed ? "Error loading customers" : "Loading..."
                    color: guestBlock.status === ScreenModel.Failed ? "#DC2626" : panel.muted
                }
                TextField {
                    id: guestField
                    objectName: "guestField"
                    Layout.fillWidth: true
                    visible: guestBlock.status === ScreenModel.Ready
                    placeholderText: "Search by phone or name..."
                    readOnly: panel.viewModel && panel.viewModel.hasGuest
                    rightPadding: clearGuest.visible ? 36 : 12
                    onTextEdited: {
                        panel.viewModel.searchGuests(text)
                        offerList.currentIndex = 0
                        if (offerList.count > 0) offerPopup.open(); else offerPopup.close()
                    }
                    Keys.onDownPressed: offerList.incrementCurrentIndex()
                    Keys.onUpPressed: offerList.decrementCurrentIndex()
                    onAccepted: if (offerPopup.opened && offerList.currentItem) (offerList.currentItem as ItemDelegate).clicked()
                    function pick(id) {
                        offerPopup.close()
                        panel.viewModel.searchGuests("")
                        panel.viewModel.pickGuest(id)
                        text = panel.viewModel.guestFieldText
                    }
                    ToolButton {
                        id: clearGuest
                        objectName: "clearGuest"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: panel.viewModel && panel.viewModel.hasGuest
                        implicitWidth: 32
                        implicitHeight: 32
                        contentItem: AppIcon { name: "close"; size: 18; color: panel.muted }
                        onClicked: { panel.viewModel.clearGuest(); guestField.text = "" }
                    }
                    Popup {
                        id: offerPopup
                        objectName: "guestOffers"
                        y: guestField.height
                        width: Math.min(280, guestField.width)
                        height: Math.min(200, offerList.contentHeight + 2)
                        padding: 1
                        background: Rectangle { color: panel.shades.card; radius: 8; border.color: panel.divider }
                        contentItem: ListView {
                            id: offerList
                            clip: true
                            model: panel.viewModel ? panel.viewModel.guestOffers : null
                            highlight: Rectangle { color: AppColors.primaryBg }
                            delegate: ItemDelegate {
                                objectName: "guestOffer_" + model.id
                                width: ListView.view.width
                                padding: 6
                                onClicked: guestField.pick(model.id)
                                contentItem: RowLayout {
                                    spacing: 8
                                    Label {
                                        Layout.preferredWidth: 28
                                        Layout.preferredHeight: 28
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        textFormat: Text.PlainText
                                        text: model.badge
                                        color: AppColors.primary
                                        font.weight: Font.Bold
                                        background: Rectangle { radius: 14; color: AppColors.primaryBg }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Label {
                                            Layout.fillWidth: true
                                            textFormat: Text.PlainText
                                            text: model.name
                                            elide: Text.ElideRight
                                            font.weight: Font.DemiBold
                                        }
                                        Label {
                                            textFormat: Text.PlainText
                                            text: model.phone
                                            color: panel.muted
                                            font.pixelSize: AppTypography.scaled(12)
                                        }
                                    }
                                    Label {
                                        visible: text.length > 0
                                        textFormat: Text.PlainText
                                        text: model.due
                                        color: "#DC2626"
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }
                    }
                }
                ToolButton {
                    objectName: "addGuest"
                    contentItem: AppIcon { name: "add"; size: 22; color: AppColors.primary }
                    onClicked: panel.showAddCustomerModal()
                }
            }
            RowLayout {
                objectName: "guestBox"
                Layout.fillWidth: true
                visible: panel.viewModel && panel.viewModel.hasGuest
                spacing: 6
                AppIcon { name: "check_circle"; size: 18; color: AppColors.primary }
                Label {
                    objectName: "guestSummary"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: panel.viewModel ? panel.viewModel.guestSummary : ""
                    elide: Text.ElideRight
                    font.pixelSize: AppTypography.scaled(13)
                }
                Label {
                    objectName: "guestDue"
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: panel.viewModel ? panel.viewModel.guestDueText : ""
                    color: "#DC2626"
                    font.pixelSize: AppTypography.scaled(13)
                    font.weight: Font.DemiBold
                }
            }
        }

        MenuSeparator { Layout.fillWidth: true; padding: 0 }

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Current Cart"
                font.pixelSize: AppTypography.scaled(18)
                font.weight: Font.Bold
            }
            Label {
                objectName: "cartItemCount"
                text: panel.viewModel ? panel.viewModel.itemCountText : ""
                color: AppColors.primary
                font.weight: Font.DemiBold
                leftPadding: 10; rightPadding: 10; topPadding: 4; bottomPadding: 4
                background: Rectangle { radius: 10; color: AppColors.primaryBg }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 96

            ColumnLayout {
                anchors.centerIn: parent
                visible: panel.lines.length === 0
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "receipt_long"
                    size: 48
                    opacity: 0.35
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Order is empty"
                    opacity: 0.6
                }
            }

            ListView {
                id: lineList
                objectName: "cartLines"
                anchors.fill: parent
                clip: true
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                model: panel.lines
                delegate: SwipeDelegate {
                    id: line
                    objectName: "cartLine_" + modelData.productId
                    width: lineList.width
                    padding: 4
                    // Swiped from end to start, the line goes.
                    swipe.enabled: panel.viewModel.canDelete
                    swipe.right: Rectangle {
                        objectName: "deleteBand"
                        width: line.width
                        height: line.height
                        radius: 8
                        color: "#EF4444"
                        AppIcon {
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            name: "delete"
                            color: "white"
                        }
                    }
                    swipe.onCompleted: panel.viewModel.remove(modelData.productId)
                    background: Rectangle { color: panel.shades.card }

                    contentItem: RowLayout {
                        spacing: 8
                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 8
                            color: panel.shades.scaffold
                            clip: true
                            readonly property string picture: panel.viewModel.linePictures[modelData.productId] || ""
                            WebSafeImage {
                                objectName: "linePicture"
                                anchors.fill: parent
                                visible: parent.picture.length > 0
                                source: parent.picture
                                loadingPlaceholder: lineLogo
                                errorReplacement: lineLogo
                            }
                            Image {
                                objectName: "lineLogo"
                                anchors.fill: parent
                                anchors.margins: 4
                                visible: parent.picture.length === 0
                                source: visible ? ImageSources.defaultLogo() : ""
                                sourceSize.width: 64
                                sourceSize.height: 64
                                fillMode: Image.PreserveAspectFit
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                objectName: "lineName"
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.weight: Font.DemiBold
                            }
                            Label {
                                objectName: "lineDetail"
                                textFormat: Text.PlainText
                                text: panel.viewModel.currency(modelData.price) + " x " + modelData.quantity
                                color: panel.muted
                                font.pixelSize: AppTypography.scaled(12)
                            }
                        }
                        Label {
                            objectName: "lineTotal"
                            textFormat: Text.PlainText
                            text: panel.viewModel.currency(modelData.price * modelData.quantity)
                            font.weight: Font.DemiBold
                        }
                        RoundButton {
                            objectName: "decrement"
                            flat: true
                            implicitWidth: 32
                            implicitHeight: 32
                            text: "\u2212"
                            enabled: panel.viewModel.canUpdate
                            onClicked: panel.viewModel.decrement(modelData.productId)
                        }
                        Label {
                            objectName: "lineQuantity"
                            text: modelData.quantity
                            font.weight: Font.DemiBold
                        }
                        RoundButton {
                            objectName: "increment"
                            flat: true
                            implicitWidth: 32
                            implicitHeight: 32
                            text: "+"
                            enabled: panel.viewModel.canUpdate
                            onClicked: panel.viewModel.increment(modelData.productId)
                        }
                        ToolButton {
                            objectName: "removeLine"
                            visible: panel.viewModel.canDelete
                            implicitWidth: 32
                            implicitHeight: 32
                            Accessible.name: "Remove"
                            contentItem: AppIcon { name: "close"; size: 18; color: panel.muted }
                            onClicked: panel.viewModel.remove(modelData.productId)
                        }
                    }
                }
            }
            Component {
                id: lineLogo
                Image {
                    source: ImageSources.defaultLogo()
                    fillMode: Image.PreserveAspectFit
                }
            }
        }

        MenuSeparator { Layout.fillWidth: true; padding: 0 }

        // The summary scrolls when the panel is short; the checkout ends it.
        Flickable {
            id: summary
            objectName: "cartSummary"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(summaryColumn.implicitHeight, panel.availableHeight * 0.62)
            contentHeight: summaryColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: summaryColumn
                width: summary.width
                spacing: 8

                SummaryRow {
                    valueName: "subtotalText"
                    label: "Subtotal"
                    value: panel.viewModel ? panel.viewModel.subtotalText : ""
                }
                SummaryRow {
                    valueName: "taxText"
                    visible: panel.viewModel && panel.viewModel.showsTax
                    label: panel.viewModel ? panel.viewModel.taxLabel : ""
                    value: panel.viewModel ? panel.viewModel.taxText : ""
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    SummaryRow {
                        valueName: "couponValue"
                        Layout.fillWidth: true
                        label: panel.viewModel ? panel.viewModel.couponLabel : ""
                        value: panel.viewModel ? panel.viewModel.couponValueText : ""
                        highlighted: panel.viewModel && panel.viewModel.hasCoupon
                    }
                    BusyIndicator {
                        visible: running
                        running: panel.viewModel && panel.viewModel.applyingCoupon
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                    }
                    ToolButton {
                        id: couponButton
                        objectName: "couponButton"
                        visible: !(panel.viewModel && panel.viewModel.applyingCoupon)
                        implicitWidth: 36
                        implicitHeight: 36
                        readonly property bool removes: panel.viewModel && panel.viewModel.hasCoupon
                        contentItem: AppIcon {
                            name: couponButton.removes ? "cancel" : "local_offer"
                            size: 20
                            color: couponButton.removes ? "#DC2626" : AppColors.primary
                        }
                        ToolTip.visible: hovered
                        ToolTip.text: removes ? "Remove coupon" : "Apply coupon"
                        onClicked: panel.viewModel.pressCouponButton()
                    }
                }

                MenuSeparator { Layout.fillWidth: true; padding: 0 }

                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "Total Amount"; Layout.fillWidth: true; font.weight: Font.DemiBold }
                    Label {
                        objectName: "totalText"
                        text: panel.viewModel ? panel.viewModel.totalText : ""
                        font.pixelSize: AppTypography.scaled(24)
                        font.weight: Font.Bold
                        color: AppColors.primary
                    }
                }

                LoyaltyCheckout {
                    objectName: "loyaltyCheckout"
                    Layout.fillWidth: true
                    redemptionAllowed: !(panel.sale && panel.sale.paymentMethod === "udhar")
                    enabled: !(panel.sale && panel.sale.busy)
                }

                RowLayout {
                    objectName: "methodRow"
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: ["cash", "upi", "udhar"]
                        delegate: PosPaymentButton {
                            objectName: "method_" + modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            method: modelData
                            selected: panel.sale && panel.sale.paymentMethod === modelData
                            onClicked: panel.sale.setPaymentMethod(modelData)
                        }
                    }
                }

                AppButton {
                    objectName: "paymentLinkButton"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    visible: panel.sale && panel.sale.paymentMethod === "upi"
                    label: "Send Payment Link"
                    backgroundColor: "#6366F1"
                    tapAction: () => panel.sale.sendPaymentLink()
                }

                // Credit without a guest: the warning; with one, the amount for the ledger.
                Label {
                    objectName: "creditGuestWarning"
                    Layout.fillWidth: true
                    visible: panel.viewModel && panel.viewModel.needsCreditGuest
                    text: "Please select a guest for Credit payment"
                    color: "#DC2626"
                    wrapMode: Text.Wrap
                    padding: 10
                    background: Rectangle { radius: 8; color: "#FEF2F2"; border.color: "#FCA5A5" }
                }
                ColumnLayout {
                    objectName: "creditBlock"
                    Layout.fillWidth: true
                    visible: panel.viewModel && panel.viewModel.creditLabel.length > 0
                    spacing: 4
                    Label {
                        objectName: "creditLabel"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: panel.viewModel ? panel.viewModel.creditLabel : ""
                        font.pixelSize: AppTypography.scaled(13)
                        color: panel.muted
                        elide: Text.ElideRight
                    }
                    CurrencyTextField {
                        id: creditField
                        objectName: "creditAmountField"
                        Layout.fillWidth: true
                        field.rightPadding: fullButton.width + 12
                        onTextChanged: if (panel.sale) panel.sale.creditAmountText = text
                        AppButton {
                            id: fullButton
                            objectName: "fullButton"
                            parent: creditField.field
                            anchors.right: parent.right
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            implicitHeight: 40
                            label: "Full"
                            tapAction: () => panel.sale.fillFullAmount()
                        }
                    }
                    Label {
                        objectName: "creditSplit"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        textFormat: Text.PlainText
                        text: panel.sale ? panel.sale.creditSplitText : ""
                        color: "#16A34A"
                        font.pixelSize: AppTypography.scaled(13)
                        wrapMode: Text.Wrap
                    }
                }

                AppButton {
                    id: checkoutButton
                    objectName: "checkoutButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    implicitHeight: 52
                    label: "CHECKOUT"
                    backgroundColor: "#16A34A"
                    busy: panel.sale ? panel.sale.busy : false
                    tapAction: panel.viewModel && panel.viewModel.canCheckout ? () => panel.viewModel.checkout() : null
                    AppIcon {
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !checkoutButton.busy
                        name: "arrow_forward"
                        size: 20
                        color: "white"
                        opacity: checkoutButton.enabled ? 1 : 0.5
                    }
                }
            }
        }
    }

    // A label with its value: muted at the left, semi-bold at the right, in the primary colour
    // when highlighted.
    component SummaryRow: RowLayout {
        property string label: ""
        property string value: ""
        property bool highlighted: false
        property string valueName: ""
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: parent.label
            font.pixelSize: AppTypography.scaled(13)
            color: parent.highlighted ? AppColors.primary : panel.muted
            elide: Text.ElideRight
        }
        Label {
            objectName: parent.valueName
            textFormat: Text.PlainText
            text: parent.value
            font.weight: Font.DemiBold
            color: parent.highlighted ? AppColors.primary : panel.shades.text
        }
    }

    // One payment method: an icon over its label, tinted with its colour when chosen.
    component PosPaymentButton: AbstractButton {
        id: methodButton
        property string method: ""
        property bool selected: false
        readonly property var face: panel.viewModel.methodButton(method)
        implicitHeight: 60
        hoverEnabled: true
        background: Rectangle {
            radius: 10
            color: methodButton.selected ? Qt.rgba(methodButton.face.color.r, methodButton.face.color.g,
                                                   methodButton.face.color.b, 0.1) : "transparent"
            border.width: methodButton.selected ? 2 : 1
            border.color: methodButton.selected ? methodButton.face.color : panel.divider
        }
        contentItem: ColumnLayout {
            spacing: 2
            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: methodButton.face.icon
                size: 22
                color: methodButton.selected ? methodButton.face.color : panel.muted
            }
            Label {
                objectName: "methodLabel"
                Layout.alignment: Qt.AlignHCenter
                text: methodButton.face.label
                font.pixelSize: AppTypography.scaled(12)
                font.weight: methodButton.selected ? Font.Bold : Font.Normal
                color: methodButton.selected ? methodButton.face.color : panel.shades.text
            }
        }
    }

    // The active coupons to choose from: a tap applies one, closing the sheet chooses none.
    Popup {
        id: couponPicker
        objectName: "couponPicker"
        parent: Overlay.overlay
        Material.theme: panel.Material.theme
        modal: true
        Overlay.modal: ModalDim { dark: couponPicker.Material.theme === Material.Dark }
        width: Math.min(parent ? parent.width : 480, 560)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        height: Math.min(pickerColumn.implicitHeight + topPadding + bottomPadding, parent ? parent.height * 0.7 : 480)
        padding: 0
        topPadding: 16
        property var coupons: []
        function openWith(list) { coupons = list; open() }
        background: Rectangle { color: panel.shades.card; radius: 16 }

        contentItem: ColumnLayout {
            id: pickerColumn
            spacing: 8
            Label {
                Layout.leftMargin: 16
                text: "Select Coupon"
                font.pixelSize: AppTypography.scaled(18)
                font.weight: Font.Bold
            }
            MenuSeparator { Layout.fillWidth: true; padding: 0 }
            ListView {
                objectName: "couponList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: contentHeight
                Layout.bottomMargin: 12
                clip: true
                model: couponPicker.coupons
                delegate: ItemDelegate {
                    objectName: "couponOption_" + modelData.id
                    width: ListView.view.width
                    onClicked: { couponPicker.close(); panel.viewModel.chooseCoupon(modelData.id) }
                    contentItem: RowLayout {
                        spacing: 12
                        Label {
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: panel.viewModel.couponBadge(modelData)
                            color: AppColors.primary
                            font.weight: Font.Bold
                            background: Rectangle { radius: 18; color: AppColors.primaryBg }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "couponCode"
                                textFormat: Text.PlainText
                                text: modelData.code
                                font.weight: Font.Bold
                            }
                            Label {
                                objectName: "couponDetail"
                                textFormat: Text.PlainText
                                text: panel.viewModel.couponDetail(modelData)
                                color: panel.muted
                                font.pixelSize: AppTypography.scaled(12)
                            }
                        }
                    }
                }
            }
        }
    }
}
