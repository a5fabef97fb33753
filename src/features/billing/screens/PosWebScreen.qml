import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// "/billing" on desktop widths: the search, the specials and combos and the product grid on the
// left, the cart panel on the right. The product side is the host page's.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property TillScreenModel till: TillScreenModel {}
    // The product side of the page that shows this till.
    property PosWebScreenModel viewModel: null

    Connections {
        target: screen.till.cart
        function onBillCompleted(bill, guestPhone) {
            completeDialog.show(bill, guestPhone, BillCompleteDialogModel.Desktop)
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ColumnLayout {
            id: productRegion
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    id: search
                    objectName: "productSearch"
                    Layout.fillWidth: true
                    placeholderText: "Search item by name or code..."
                    leftPadding: 36
                    onTextChanged: if (screen.viewModel) screen.viewModel.searchText = text
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10
                        name: "search"
                        size: AppTypography.scaled(20)
                        color: screen.Material.foreground
                        opacity: 0.6
                    }
                }
                ToolButton {
                    objectName: "columnsButton"
                    Accessible.name: "Change grid layout"
                    contentItem: AppIcon { name: "grid_view"; size: AppTypography.scaled(22); color: screen.Material.foreground }
                    ToolTip.visible: hovered
                    ToolTip.text: "Change grid layout"
                    onClicked: screen.viewModel.cycleColumns()
                }
            }

            TillPickers {
                Layout.fillWidth: true
                viewModel: screen.viewModel
            }

            Item {
                id: gridRegion
                Layout.fillWidth: true
                Layout.fillHeight: true

                readonly property int status: screen.viewModel ? screen.viewModel.status : ScreenModel.Loading
                // The gap and the tiles are read again whenever the column count changes.
                readonly property int columns: screen.viewModel ? screen.viewModel.columnCount : 0
                readonly property real gap: columns > 0 ? screen.viewModel.spacing() : 16
                readonly property size tile: columns > 0
                                             ? screen.viewModel.tileSize(width, AppTypography.scale) : Qt.size(0, 0)

                BusyIndicator {
                    anchors.centerIn: parent
                    running: gridRegion.status === ScreenModel.Loading
                    visible: running
                }
                Label {
                    anchors.centerIn: parent
                    visible: gridRegion.status === ScreenModel.Failed || gridRegion.status === ScreenModel.Empty
                    textFormat: Text.PlainText
                    text: gridRegion.status === ScreenModel.Failed ? screen.viewModel.errorText : "No menu items found"
                    wrapMode: Text.NoWrap
                }

                GridView {
                    id: grid
                    objectName: "productGrid"
                    anchors.fill: parent
                    visible: gridRegion.status === ScreenModel.Ready
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    // The gap is part of each cell; the last column's overhang is clipped away.
                    anchors.rightMargin: -gridRegion.gap
                    cellWidth: gridRegion.tile.width + gridRegion.gap
                    cellHeight: gridRegion.tile.height + gridRegion.gap
                    model: visible ? screen.viewModel.products : []

                    delegate: WebProductCard {
                        objectName: "productCard_" + model.id
                        width: gridRegion.tile.width
                        height: gridRegion.tile.height
                        product: model.record
                        tapAction: function() { screen.viewModel.addProduct(model.id) }
                    }
                }
            }
        }

        WebCartSection {
            id: cartPanel
            objectName: "cartPanel"
            Layout.fillHeight: true
            Layout.preferredWidth: Math.max(340, Math.min(420, screen.width * 0.3))
            viewModel: screen.till.cart
            messenger: screen.till.snackBar
        }
    }

    BillCompleteDialog {
        id: completeDialog
        objectName: "billCompleteDialog"
        Material.theme: screen.Material.theme
        messenger: screen.till.snackBar
    }

    SnackBar {
        objectName: "tillSnackBar"
        host: screen.till.snackBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(screen.width - 32, 560)
    }
}
