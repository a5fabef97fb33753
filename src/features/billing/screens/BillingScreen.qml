import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing
import features.onboarding
import features.permissions
import l10n

// "/billing": the desktop till on desktop widths; tablet windows from 768 wide get the specials
// and combos and the product grid beside a fixed cart panel; narrower windows the same over
// the cart bar at the bottom, the cart sheet and the payment sheet. The choice reads the
// window's width, not the page's.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property BillingScreenModel till: BillingScreenModel { messenger: snacks }
    readonly property PosWebScreenModel viewModel: till.products
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property int presentation: till.presentationFor(windowWidth)
    readonly property bool desktop: presentation === BillingScreenModel.Desktop
    readonly property bool tablet: presentation === BillingScreenModel.Tablet
    // Nothing of the till before the rights on "/billing" are known and allow a view.
    readonly property bool shows: till.resolved && till.canView

    SnackBarHost { id: snacks }

    // A press anywhere takes the keyboard focus away, except one into the item that holds it;
    // the press itself goes on to what lies under it.
    MouseArea {
        objectName: "focusDropper"
        anchors.fill: parent
        z: 1000
        onPressed: mouse => {
            const focused = screen.Window.activeFocusItem
            if (focused && focused !== screen
                    && !focused.contains(focused.mapFromItem(this, mouse.x, mouse.y)))
                focused.focus = false
            mouse.accepted = false
        }
    }

    BusyIndicator {
        objectName: "billingProgress"
        anchors.centerIn: parent
        visible: !screen.till.resolved
        running: visible
    }

    PermissionDeniedView {
        objectName: "billingDenied"
        anchors.fill: parent
        visible: screen.till.resolved && !screen.till.canView
        message: screen.till.deniedText
    }

    Loader {
        objectName: "desktopTill"
        anchors.fill: parent
        active: screen.shows && screen.desktop
        source: "PosWebScreen.qml"
        onLoaded: item.viewModel = Qt.binding(() => screen.viewModel)
    }

    // One product of either grid: the picture with its marks over the name and the price, with
    // a plus badge on the phone. The whole card adds the product.
    component TillProductCard: AbstractButton {
        id: card
        property var product: null
        property bool tablet: false
        property var tapAction: null
        readonly property var face: screen.till.cardFace(product, tablet)
        padding: 0
        Accessible.name: face.accessibleName
        Accessible.description: face.accessibleHint
        onClicked: if (typeof tapAction === "function") tapAction()
        background: Rectangle {
            radius: 12
            color: card.down ? AppColors.primaryBg : screen.shades.card
            border.width: 1
            border.color: screen.shades.divider
        }
        contentItem: ColumnLayout {
            spacing: 2
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 4
                Layout.bottomMargin: 0
                radius: 9
                color: screen.shades.scaffold
                clip: true
                WebSafeImage {
                    anchors.fill: parent
                    visible: card.face.imageSource.length > 0
                    source: card.face.imageSource
                    errorReplacement: brokenPicture
                }
                Component {
                    id: brokenPicture
                    Item {
                        AppIcon {
                            anchors.centerIn: parent
                            name: "broken_image"
                            size: 32
                            color: "#94A3B8"
                        }
                    }
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: card.face.imageSource.length === 0
                    name: "inventory_2"
                    size: 32
                    color: "#94A3B8"
                }
                // The dietary mark: a white square with a dot.
                Rectangle {
                    objectName: "dietaryMark"
                    visible: card.face.showsMark
                    x: 6; y: 6
                    width: 14; height: 14
                    radius: 2
                    color: "white"
                    border.width: 1.5
                    border.color: card.face.markColor
                    Rectangle {
                        anchors.centerIn: parent
                        width: 7; height: 7; radius: 3.5
                        color: card.face.markColor
                    }
                }
                Text {
                    objectName: "specialStar"
                    visible: card.face.special
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 6
                    text: "⭐"
                    font.family: "Noto Color Emoji"
                    font.pixelSize: AppTypography.scaled(13)
                }
            }
            Label {
                objectName: "cardName"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                textFormat: Text.PlainText
                text: card.product ? card.product.name : ""
                font.pixelSize: AppTypography.scaled(12)
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: card.face.nameLines
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.bottomMargin: 6
                Label {
                    objectName: "cardPrice"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.face.priceText
                    font.pixelSize: AppTypography.scaled(14)
                    font.weight: Font.Bold
                    color: AppColors.primary
                    elide: Text.ElideRight
                }
                Rectangle {
                    visible: !card.tablet
                    width: 20; height: 20; radius: 10
                    color: AppColors.primary
                    AppIcon { anchors.centerIn: parent; name: "add"; size: 14; color: "white" }
                }
            }
        }
    }

    // The phone's cart bar: the count and total over the cart's tap target, and PAY.
    component MobileCartBar: Rectangle {
        id: bar
        property string countText: ""
        property string totalText: ""
        property var openAction: null
        property var payAction: null
        implicitHeight: 72
        color: screen.shades.card
        Rectangle { width: parent.width; height: 1; color: screen.shades.divider }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            AbstractButton {
                objectName: "cartBarOpen"
                Layout.fillWidth: true
                Layout.fillHeight: true
                onClicked: if (typeof bar.openAction === "function") bar.openAction()
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        width: 40; height: 40; radius: 10
                        color: AppColors.primaryBg
                        AppIcon { anchors.centerIn: parent; name: "receipt"; size: 22; color: AppColors.primary }
                    }
                    ColumnLayout {
                        spacing: 0
                        Label {
                            objectName: "cartBarCount"
                            textFormat: Text.PlainText
                            text: bar.countText
                            font.pixelSize: AppTypography.scaled(11)
                            font.weight: Font.Bold
                            color: screen.shades.secondaryText
                        }
                        Label {
                            objectName: "cartBarTotal"
                            textFormat: Text.PlainText
                            text: bar.totalText
                            font.pixelSize: AppTypography.scaled(18)
                            font.weight: Font.Bold
                        }
                    }
                    AppIcon {
                        objectName: "cartBarArrow"
                        name: "keyboard_arrow_up"
                        size: 24
                        color: screen.shades.secondaryText
                    }
                    Item { Layout.fillWidth: true }
                }
            }
            AppButton {
                objectName: "payButton"
                implicitHeight: 48
                label: "PAY"
                backgroundColor: AppColors.primary
                tapAction: bar.payAction
                leftPadding: 44
                rightPadding: 20
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    name: "payment"
                    size: 20
                    color: "white"
                }
            }
        }
    }

    // A minus, quantity and plus group of one cart line.
    component QuantityStepper: RowLayout {
        id: stepper
        property var line: ({})
        spacing: 0
        ToolButton {
            objectName: "decrease_" + stepper.line.productId
            enabled: screen.till.canUpdate
            Accessible.name: stepper.line.decreaseName
            contentItem: AppIcon { name: "remove"; size: 18; color: screen.shades.text; opacity: parent.enabled ? 1 : 0.3 }
            onClicked: screen.till.decrement(stepper.line.productId)
        }
        Label {
            objectName: "quantity_" + stepper.line.productId
            Layout.minimumWidth: 24
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: stepper.line.quantity
            font.weight: Font.Bold
            Accessible.name: stepper.line.quantityName
        }
        ToolButton {
            objectName: "increase_" + stepper.line.productId
            enabled: screen.till.canUpdate
            Accessible.name: stepper.line.increaseName
            contentItem: AppIcon { name: "add"; size: 18; color: screen.shades.text; opacity: parent.enabled ? 1 : 0.3 }
            onClicked: screen.till.increment(stepper.line.productId)
        }
    }

    // The tablet's fixed cart: the header with Clear, the lines and the total with PAY.
    component TabletCartPanel: Rectangle {
        id: panel
        color: screen.shades.card
        Rectangle { width: 1; height: parent.height; color: screen.shades.divider }
        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 1
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 8
                AppIcon { name: "receipt_long"; size: 22; color: AppColors.primary }
                Label {
                    objectName: "cartPanelTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: screen.till.panelTitle
                    font.pixelSize: AppTypography.scaled(18)
                    font.weight: Font.Bold
                }
                Button {
                    objectName: "cartPanelClear"
                    visible: screen.till.hasLines
                    enabled: screen.till.canDelete
                    flat: true
                    text: Localization.l10n.clear
                    onClicked: screen.till.clearCart()
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: screen.shades.divider }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: !screen.till.hasLines
                    spacing: 8
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "receipt_long"
                        size: 64
                        color: "#CBD5E1"
                    }
                    Label {
                        objectName: "cartPanelEmpty"
                        Layout.alignment: Qt.AlignHCenter
                        textFormat: Text.PlainText
                        text: Localization.l10n.emptyCart
                        color: screen.shades.secondaryText
                    }
                }
                ListView {
                    objectName: "cartPanelLines"
                    anchors.fill: parent
                    anchors.margins: 12
                    visible: screen.till.hasLines
                    clip: true
                    spacing: 8
                    model: screen.till.lines
                    delegate: Rectangle {
                        width: ListView.view.width
                        height: 64
                        radius: 10
                        color: screen.shades.scaffold
                        border.width: 1
                        border.color: screen.shades.divider
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 4
                            spacing: 4
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: modelData.name
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: modelData.priceText
                                    color: screen.shades.secondaryText
                                    font.pixelSize: AppTypography.scaled(12)
                                }
                            }
                            QuantityStepper { line: modelData }
                            ToolButton {
                                objectName: "remove_" + modelData.productId
                                visible: screen.till.canDelete
                                contentItem: AppIcon { name: "delete"; size: 20; color: "#EF4444" }
                                onClicked: screen.till.remove(modelData.productId)
                            }
                        }
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                visible: screen.till.hasLines
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: Localization.l10n.total
                        font.pixelSize: AppTypography.scaled(16)
                        color: screen.shades.secondaryText
                    }
                    Label {
                        objectName: "cartPanelTotal"
                        textFormat: Text.PlainText
                        text: screen.till.cartTotalText
                        font.pixelSize: AppTypography.scaled(22)
                        font.weight: Font.Bold
                    }
                }
                AppButton {
                    objectName: "panelPayButton"
                    Layout.fillWidth: true
                    implicitHeight: ResponsiveHelper.buttonHeight(screen.windowWidth)
                    label: Localization.l10n.pay.toUpperCase()
                    backgroundColor: AppColors.primary
                    Accessible.name: screen.till.payAccessibleName
                    tapAction: () => screen.till.openPayment()
                }
            }
        }
    }

    // The phone and tablet till, made the first time the window is narrower than a desktop's
    // and kept from then on; a desktop window never makes it.
    Loader {
        objectName: "phoneTill"
        anchors.fill: parent
        visible: screen.shows && !screen.desktop
        active: !screen.desktop || item !== null
        sourceComponent: RowLayout {
            spacing: 0

            ColumnLayout {
                id: productSide
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 12
                    spacing: 8
                    TextField {
                        id: productSearch
                        objectName: "productSearch"
                        Layout.fillWidth: true
                        placeholderText: Localization.l10n.searchProducts
                        leftPadding: 40
                        inputMethodHints: Qt.ImhNoPredictiveText
                        onTextChanged: if (screen.viewModel) screen.viewModel.searchText = text
                        onAccepted: focus = false
                        AppIcon {
                            objectName: "productSearchIcon"
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "search"
                            size: 22
                            color: screen.shades.secondaryText
                        }
                    }
                    ToolButton {
                        objectName: "productSearchClear"
                        visible: productSearch.text.length > 0
                        onClicked: { productSearch.text = ""; productSearch.focus = false }
                        contentItem: AppIcon { name: "clear"; size: 22; color: screen.shades.secondaryText }
                        ToolTip.visible: hovered
                        ToolTip.text: Localization.l10n.clear
                    }
                    ToolButton {
                        objectName: "gridLayoutToggle"
                        visible: !screen.tablet
                        onClicked: screen.till.cycleColumns()
                        contentItem: AppIcon { name: "grid_view"; size: 22; color: screen.shades.secondaryText }
                        ToolTip.visible: hovered
                        ToolTip.text: "Change grid layout"
                    }
                }

                TillPickers {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.bottomMargin: 8
                    viewModel: screen.viewModel
                }

                Item {
                    id: gridRegion
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    readonly property int status: screen.viewModel ? screen.viewModel.status : ScreenModel.Loading
                    // The tablet grid's gaps and padding follow the window; the phone's are fixed.
                    readonly property real gap: screen.tablet ? ResponsiveHelper.spacing(screen.windowWidth) : 10
                    readonly property real side: screen.tablet ? ResponsiveHelper.pagePadding(screen.windowWidth) : 12
                    readonly property size tile: screen.tablet
                                                 ? screen.till.tabletTileSize(width, screen.windowWidth)
                                                 : screen.till.phoneTileSize(width, 1)

                    BusyIndicator {
                        anchors.centerIn: parent
                        running: gridRegion.status === ScreenModel.Loading
                        visible: running
                    }
                    ErrorState {
                        objectName: "productsError"
                        anchors.fill: parent
                        visible: gridRegion.status === ScreenModel.Failed
                        message: "Something went wrong"
                        retry: () => screen.till.reloadProducts()
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: gridRegion.status === ScreenModel.Empty
                        textFormat: Text.PlainText
                        text: "No menu items found"
                    }
                    GridView {
                        id: grid
                        objectName: "billingProductGrid"
                        anchors.fill: parent
                        anchors.leftMargin: gridRegion.side
                        // The gap is part of each cell; the last column's overhang is clipped away.
                        anchors.rightMargin: gridRegion.side - gridRegion.gap
                        anchors.topMargin: screen.tablet ? gridRegion.side : 0
                        bottomMargin: screen.tablet ? gridRegion.side : 80
                        visible: gridRegion.status === ScreenModel.Ready
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        cellWidth: gridRegion.tile.width + gridRegion.gap
                        cellHeight: gridRegion.tile.height + gridRegion.gap
                        model: visible && !screen.desktop ? screen.viewModel.products : []
                        delegate: TillProductCard {
                            objectName: "productCard_" + model.id
                            width: gridRegion.tile.width
                            height: gridRegion.tile.height
                            product: model.record
                            tablet: screen.tablet
                            tapAction: function() { screen.viewModel.addProduct(model.id) }
                        }
                    }
                }

                MobileCartBar {
                    objectName: "mobileCartBar"
                    Layout.fillWidth: true
                    visible: !screen.tablet && screen.till.hasLines
                    countText: screen.till.cartCountText
                    totalText: screen.till.cartTotalText
                    openAction: () => cartSheet.open()
                    payAction: () => screen.till.openPayment()
                }
            }

            TabletCartPanel {
                objectName: "tabletCartPanel"
                Layout.fillHeight: true
                Layout.preferredWidth: 320
                visible: screen.tablet
            }
        }
    }

    // The phone's cart: a sheet from the bottom, 60 % of the page high at first and dragged by
    // its handle between 30 % and 90 %.
    Drawer {
        id: cartSheet
        objectName: "cartSheet"
        parent: Overlay.overlay
        Material.theme: screen.Material.theme
        edge: Qt.BottomEdge
        width: parent ? parent.width : screen.width
        property real fraction: 0.6
        height: (parent ? parent.height : screen.height) * fraction
        modal: true
        Overlay.modal: ModalDim { dark: screen.Material.theme === Material.Dark }
        interactive: false
        onAboutToShow: fraction = 0.6
        // PAY opens the payment sheet once this sheet is gone, so two modal sheets never
        // stand over each other.
        property bool payAfterClose: false
        onClosed: {
            if (!payAfterClose)
                return
            payAfterClose = false
            screen.till.openPayment()
        }
        background: Rectangle { color: screen.shades.card; radius: 20 }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // The drag handle.
            Item {
                objectName: "cartSheetHandle"
                Layout.fillWidth: true
                Layout.preferredHeight: 24
                Rectangle {
                    anchors.centerIn: parent
                    width: 40; height: 4; radius: 2
                    color: "#CBD5E1"
                }
                DragHandler {
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    property real startFraction: 0.6
                    onActiveChanged: if (active) startFraction = cartSheet.fraction
                    onTranslationChanged: {
                        const total = cartSheet.parent ? cartSheet.parent.height : screen.height
                        cartSheet.fraction = Math.max(0.3, Math.min(0.9, startFraction - translation.y / total))
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                spacing: 8
                AppIcon { name: "receipt_long"; size: 22; color: AppColors.primary }
                Label {
                    objectName: "cartSheetTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: screen.till.sheetTitle
                    font.pixelSize: AppTypography.scaled(18)
                    font.weight: Font.Bold
                }
                LabelButton {
                    objectName: "cartSheetClear"
                    visible: screen.till.hasLines
                    enabled: screen.till.canDelete
                    flat: true
                    text: Localization.l10n.clear
                    Material.foreground: "#EF4444"
                    onClicked: { screen.till.clearCart(); cartSheet.close() }
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; height: 1; color: screen.shades.divider }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Label {
                    objectName: "cartSheetEmpty"
                    anchors.centerIn: parent
                    visible: !screen.till.hasLines
                    textFormat: Text.PlainText
                    text: Localization.l10n.emptyCart
                    color: screen.shades.secondaryText
                }
                ListView {
                    objectName: "cartSheetLines"
                    anchors.fill: parent
                    visible: screen.till.hasLines
                    clip: true
                    model: screen.till.lines
                    delegate: SwipeDelegate {
                        id: row
                        objectName: "sheetLine_" + modelData.productId
                        width: ListView.view.width
                        padding: 0
                        swipe.enabled: screen.till.canDelete
                        swipe.right: Rectangle {
                            width: parent.width
                            height: parent.height
                            color: "#EF4444"
                            AppIcon {
                                anchors.right: parent.right
                                anchors.rightMargin: 24
                                anchors.verticalCenter: parent.verticalCenter
                                name: "delete"
                                size: 24
                                color: "white"
                            }
                        }
                        swipe.onCompleted: screen.till.remove(modelData.productId)
                        background: Rectangle { color: screen.shades.card }
                        contentItem: RowLayout {
                            spacing: 8
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.topMargin: 8
                                Layout.bottomMargin: 8
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: modelData.name
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: modelData.priceTimesQuantity
                                    color: screen.shades.secondaryText
                                    font.pixelSize: AppTypography.scaled(12)
                                }
                            }
                            Label {
                                objectName: "lineTotal_" + modelData.productId
                                textFormat: Text.PlainText
                                text: modelData.lineTotalText
                                font.weight: Font.Bold
                            }
                            Rectangle {
                                implicitWidth: stepper.implicitWidth
                                implicitHeight: 36
                                radius: 8
                                color: "transparent"
                                border.width: 1
                                border.color: screen.shades.divider
                                QuantityStepper {
                                    id: stepper
                                    anchors.centerIn: parent
                                    line: modelData
                                }
                            }
                            ToolButton {
                                objectName: "sheetRemove_" + modelData.productId
                                Layout.rightMargin: 4
                                visible: screen.till.canDelete
                                contentItem: AppIcon { name: "close"; size: 20; color: "#EF4444" }
                                onClicked: screen.till.remove(modelData.productId)
                            }
                            Item { visible: !screen.till.canDelete; Layout.preferredWidth: 12 }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: screen.till.hasLines
                spacing: 0
                Rectangle { Layout.fillWidth: true; height: 1; color: screen.shades.divider }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 8
                    spacing: 8
                    AppIcon { name: "local_offer"; size: 20; color: AppColors.primary }
                    Label {
                        objectName: "cartSheetCoupon"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: screen.till.couponText
                        elide: Text.ElideRight
                    }
                    LabelButton {
                        objectName: "cartSheetCouponButton"
                        flat: true
                        enabled: !screen.till.applyingCoupon
                        text: screen.till.couponButtonText
                        Material.foreground: screen.till.hasCoupon ? "#EF4444" : AppColors.primary
                        onClicked: screen.till.pressCouponButton()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    Layout.topMargin: 4
                    spacing: 12
                    ColumnLayout {
                        spacing: 0
                        Label {
                            objectName: "cartSheetTotalLabel"
                            textFormat: Text.PlainText
                            text: Localization.l10n.total
                            color: screen.shades.secondaryText
                        }
                        Label {
                            objectName: "cartSheetTotal"
                            textFormat: Text.PlainText
                            text: screen.till.cartTotalText
                            font.pixelSize: AppTypography.scaled(22)
                            font.weight: Font.Bold
                        }
                    }
                    Item { Layout.fillWidth: true }
                    AppButton {
                        objectName: "cartSheetPay"
                        implicitHeight: 48
                        implicitWidth: 140
                        label: Localization.l10n.pay.toUpperCase()
                        backgroundColor: AppColors.primary
                        tapAction: () => { cartSheet.payAfterClose = true; cartSheet.close() }
                    }
                }
            }
        }
    }

    // The store's active coupons to choose from; a tap closes the sheet and applies the one
    // chosen once it is checked again.
    Drawer {
        id: couponPicker
        objectName: "couponPicker"
        parent: Overlay.overlay
        Material.theme: screen.Material.theme
        edge: Qt.BottomEdge
        width: parent ? parent.width : screen.width
        height: Math.min((parent ? parent.height : screen.height) * 0.7, pickerBody.implicitHeight + 32)
        modal: true
        Overlay.modal: ModalDim { dark: screen.Material.theme === Material.Dark }
        interactive: false
        property var coupons: []
        background: Rectangle { color: screen.shades.card; radius: 20 }

        ColumnLayout {
            id: pickerBody
            anchors.fill: parent
            anchors.topMargin: 16
            spacing: 8
            Label {
                objectName: "couponPickerTitle"
                Layout.leftMargin: 16
                textFormat: Text.PlainText
                text: "Select Coupon"
                font.pixelSize: AppTypography.scaled(18)
                font.weight: Font.Bold
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: screen.shades.divider }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: contentHeight
                clip: true
                model: couponPicker.coupons
                delegate: ItemDelegate {
                    objectName: "couponRow_" + modelData.id
                    width: ListView.view.width
                    onClicked: { couponPicker.close(); screen.till.chooseCoupon(modelData.id) }
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            width: 36; height: 36; radius: 18
                            color: AppColors.primaryBg
                            Label {
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: modelData.badge
                                font.weight: Font.Bold
                                color: AppColors.primary
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                text: modelData.code
                                font.weight: Font.Bold
                            }
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: modelData.detail
                                color: screen.shades.secondaryText
                                font.pixelSize: AppTypography.scaled(12)
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }

    OnboardingChecklist {
        objectName: "onboardingChecklist"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        z: 5
        allowed: screen.shows && (screen.desktop || screen.tablet)
    }

    StartPrompts { objectName: "startPrompts" }

    PaymentModal {
        id: payment
        objectName: "paymentModal"
        parent: Overlay.overlay
        Material.theme: screen.Material.theme
        viewModel: screen.till.payment
        messenger: snacks
        onClosed: screen.till.closePayment()
    }

    Connections {
        target: screen.till
        function onPaymentChanged() { if (screen.till.payment) payment.open() }
        function onCouponPickerRequested(coupons) { couponPicker.coupons = coupons; couponPicker.open() }
        function onBillCompleted(bill, guestPhone) { completion.show(bill, guestPhone, BillCompleteDialogModel.Sheet) }
    }

    BillCompleteDialog {
        id: completion
        objectName: "billCompleteDialog"
        Material.theme: screen.Material.theme
        messenger: snacks
    }

    SnackBar {
        host: snacks
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
