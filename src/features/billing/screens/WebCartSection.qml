import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import features.billing.screens

// The till's cart panel: the lines with their steppers, the summary and the checkout.
Pane {
    id: panel

    property WebCartSectionModel viewModel: null
    readonly property var lines: viewModel ? viewModel.lines : []

    padding: 16
    background: Rectangle {
        radius: 16
        color: "white"
        border.width: 1
        border.color: "#E5E7EB"
    }

    Connections {
        target: panel.viewModel
        function onCouponPickerRequested(coupons) { couponPicker.openWith(coupons) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Current Cart"
                font.pixelSize: 18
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

            ColumnLayout {
                anchors.centerIn: parent
                visible: panel.lines.length === 0
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "receipt_long"
                    font.family: "Material Icons"
                    font.pixelSize: 48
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
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: panel.lines
                delegate: RowLayout {
                    objectName: "cartLine_" + modelData.productId
                    width: lineList.width
                    spacing: 8
                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 8
                        color: AppColors.primaryBg
                        Label {
                            anchors.centerIn: parent
                            text: "restaurant"
                            font.family: "Material Icons"
                            font.pixelSize: 20
                            color: AppColors.primary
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
                            font.weight: Font.DemiBold
                        }
                        Label {
                            objectName: "lineDetail"
                            textFormat: Text.PlainText
                            text: panel.viewModel.currency(modelData.price) + " x " + modelData.quantity
                            opacity: 0.6
                            font.pixelSize: 12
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
                        text: "\u2212"
                        enabled: panel.viewModel.canUpdate
                        onClicked: panel.viewModel.decrement(modelData.productId)
                    }
                    Label {
                        objectName: "lineQuantity"
                        text: modelData.quantity
                    }
                    RoundButton {
                        objectName: "increment"
                        flat: true
                        text: "+"
                        enabled: panel.viewModel.canUpdate
                        onClicked: panel.viewModel.increment(modelData.productId)
                    }
                    ToolButton {
                        objectName: "removeLine"
                        visible: panel.viewModel.canDelete
                        text: "close"
                        font.family: "Material Icons"
                        onClicked: panel.viewModel.remove(modelData.productId)
                    }
                }
            }
        }

        MenuSeparator { Layout.fillWidth: true }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 6
            Label { text: "Subtotal"; Layout.fillWidth: true }
            Label { objectName: "subtotalText"; text: panel.viewModel ? panel.viewModel.subtotalText : "" }

            Label {
                visible: panel.viewModel && panel.viewModel.showsTax
                Layout.fillWidth: true
                text: panel.viewModel ? panel.viewModel.taxLabel : ""
            }
            Label {
                objectName: "taxText"
                visible: panel.viewModel && panel.viewModel.showsTax
                text: panel.viewModel ? panel.viewModel.taxText : ""
            }

            RowLayout {
                Layout.columnSpan: 2
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: panel.viewModel ? panel.viewModel.couponLabel : ""
                    color: panel.viewModel && panel.viewModel.hasCoupon ? AppColors.primary : palette.windowText
                }
                Label {
                    visible: panel.viewModel && panel.viewModel.hasCoupon
                    textFormat: Text.PlainText
                    text: panel.viewModel ? panel.viewModel.couponValueText : ""
                    color: AppColors.primary
                }
                BusyIndicator {
                    visible: running
                    running: panel.viewModel && panel.viewModel.applyingCoupon
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                }
                ToolButton {
                    objectName: "couponButton"
                    visible: !(panel.viewModel && panel.viewModel.applyingCoupon)
                    readonly property bool removes: panel.viewModel && panel.viewModel.hasCoupon
                    text: removes ? "cancel" : "local_offer"
                    font.family: "Material Icons"
                    palette.buttonText: removes ? "#DC2626" : AppColors.primary
                    ToolTip.visible: hovered
                    ToolTip.text: removes ? "Remove coupon" : "Apply coupon"
                    onClicked: panel.viewModel.pressCouponButton()
                }
            }
        }

        MenuSeparator { Layout.fillWidth: true }

        RowLayout {
            Layout.fillWidth: true
            Label { text: "Total Amount"; Layout.fillWidth: true; font.weight: Font.DemiBold }
            Label {
                objectName: "totalText"
                text: panel.viewModel ? panel.viewModel.totalText : ""
                font.pixelSize: 24
                font.weight: Font.Bold
                color: AppColors.primary
            }
        }

        Button {
            id: checkoutButton
            objectName: "checkoutButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            enabled: panel.viewModel && panel.viewModel.canCheckout
            onClicked: panel.viewModel.checkout()
            contentItem: Label {
                text: "CHECKOUT  \u2192"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: "white"
                font.weight: Font.Bold
                font.pixelSize: 16
            }
            background: Rectangle {
                radius: 12
                color: checkoutButton.enabled ? "#16A34A" : "#9CA3AF"
            }
        }
    }

    // The active coupons to choose from.
    Popup {
        id: couponPicker
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 360
        height: Math.min(420, implicitHeight)
        modal: true
        property var coupons: []
        function openWith(list) { coupons = list; open() }
        contentItem: ListView {
            implicitHeight: contentHeight
            clip: true
            model: couponPicker.coupons
            delegate: ItemDelegate {
                width: ListView.view.width
                text: modelData.code
                onClicked: { couponPicker.close(); panel.viewModel.chooseCoupon(modelData.id) }
            }
        }
    }
}
