import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing.screens

// "/billing": the desktop till on desktop widths; below them the phone till, the specials and
// combos, a product grid with the cart bar at the bottom and the payment sheet.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property bool desktop: ResponsiveHelper.isDesktop(width)
    readonly property BillingScreenModel till: BillingScreenModel { messenger: snacks }
    readonly property PosWebScreenModel viewModel: till.products

    SnackBarHost { id: snacks }

    Loader {
        objectName: "desktopTill"
        anchors.fill: parent
        active: screen.desktop
        source: "PosWebScreen.qml"
    }

    // One product of the phone grid: the picture over the name, the unit, the price and the
    // add button. The whole card adds the product.
    component MobileProductCard: AbstractButton {
        id: card
        property var product: null
        property var tapAction: null
        readonly property var face: ProductCards.faceOf(product, width)
        padding: 0
        onClicked: if (typeof tapAction === "function") tapAction()
        background: Rectangle {
            radius: 12
            color: card.down ? AppColors.primaryBg : "white"
            border.width: 1
            border.color: "#E5E7EB"
        }
        contentItem: ColumnLayout {
            spacing: 2
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: card.height * 3 / 5
                Layout.maximumHeight: card.height * 3 / 5
                Layout.margins: 4
                Layout.bottomMargin: 0
                radius: 9
                color: "#F8FAFC"
                clip: true
                WebSafeImage {
                    anchors.fill: parent
                    visible: card.face.imageSource.length > 0
                    source: card.face.imageSource
                    loadingPlaceholder: fittedLogo
                    errorReplacement: fittedLogo
                }
                Component {
                    id: fittedLogo
                    Image {
                        source: ImageSources.defaultLogo()
                        fillMode: Image.PreserveAspectFit
                    }
                }
                Image {
                    anchors.centerIn: parent
                    visible: card.face.imageSource.length === 0
                    width: Math.min(parent.width, parent.height) * 0.6
                    height: width
                    source: visible ? ImageSources.defaultLogo() : ""
                    sourceSize.width: width
                    sourceSize.height: height
                    fillMode: Image.PreserveAspectFit
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                textFormat: Text.PlainText
                text: card.product ? card.product.name : ""
                font.pixelSize: 11
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                Layout.leftMargin: 8
                textFormat: Text.PlainText
                text: card.face.unitLabel
                font.pixelSize: 10
                color: "#94A3B8"
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.bottomMargin: 6
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.face.priceText
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Rectangle {
                    width: 22; height: 22; radius: 11
                    color: AppColors.primary
                    AppIcon { anchors.centerIn: parent; name: "add"; size: 16; color: "white" }
                }
            }
        }
    }

    // The phone's cart bar: the count and total, and PAY.
    component MobileCartBar: Rectangle {
        id: bar
        property string countText: ""
        property string totalText: ""
        property var payAction: null
        implicitHeight: 72
        color: "white"
        Rectangle { width: parent.width; height: 1; color: "#E5E7EB" }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Rectangle {
                width: 40; height: 40; radius: 10
                color: AppColors.primaryBg
                AppIcon { anchors.centerIn: parent; name: "receipt"; size: 22; color: AppColors.primary }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "cartBarCount"
                    textFormat: Text.PlainText
                    text: bar.countText
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    color: "#64748B"
                }
                Label {
                    objectName: "cartBarTotal"
                    textFormat: Text.PlainText
                    text: bar.totalText
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
            }
            AppButton {
                objectName: "payButton"
                implicitHeight: 48
                label: "PAY"
                backgroundColor: AppColors.primary
                tapAction: bar.payAction
            }
        }
    }

    Item {
        objectName: "phoneTill"
        anchors.fill: parent
        visible: !screen.desktop

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            TextField {
                objectName: "productSearch"
                Layout.fillWidth: true
                Layout.margins: 12
                placeholderText: "Search item by name or code..."
                onTextChanged: if (screen.viewModel) screen.viewModel.searchText = text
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
                readonly property var states: ({ loading: 0, error: 1, empty: 2, ready: 3 })
                readonly property int status: screen.viewModel ? screen.viewModel.status : states.loading

                BusyIndicator {
                    anchors.centerIn: parent
                    running: gridRegion.status === gridRegion.states.loading
                    visible: running
                }
                Label {
                    anchors.centerIn: parent
                    visible: gridRegion.status === gridRegion.states.error
                             || gridRegion.status === gridRegion.states.empty
                    textFormat: Text.PlainText
                    text: gridRegion.status === gridRegion.states.error ? "Error loading menu" : "No menu items found"
                }
                GridView {
                    id: grid
                    objectName: "phoneProductGrid"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    visible: gridRegion.status === gridRegion.states.ready
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    cellWidth: (width - 12) / 2 + 0
                    cellHeight: cellWidth * 1.25
                    model: visible && !screen.desktop ? screen.viewModel.products : []
                    delegate: Item {
                        width: grid.cellWidth
                        height: grid.cellHeight
                        MobileProductCard {
                            objectName: "mobileCard_" + modelData.id
                            anchors.fill: parent
                            anchors.rightMargin: 12
                            anchors.bottomMargin: 12
                            product: modelData
                            tapAction: function() { screen.viewModel.addProduct(modelData.id) }
                        }
                    }
                }
            }

            MobileCartBar {
                objectName: "mobileCartBar"
                Layout.fillWidth: true
                visible: screen.till.hasLines
                countText: screen.till.cartCountText
                totalText: screen.till.cartTotalText
                payAction: () => screen.till.openPayment()
            }
        }
    }

    PaymentModal {
        id: payment
        objectName: "paymentModal"
        parent: Overlay.overlay
        viewModel: screen.till.payment
        messenger: snacks
        onClosed: screen.till.closePayment()
    }

    Connections {
        target: screen.till
        function onPaymentChanged() { if (screen.till.payment) payment.open() }
        function onBillCompleted(bill, guestPhone) { completion.show(bill, guestPhone, BillCompleteDialogModel.Sheet) }
    }

    BillCompleteDialog {
        id: completion
        objectName: "billCompleteDialog"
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
