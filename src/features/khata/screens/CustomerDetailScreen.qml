import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import core.routing
import features.khata

// "/customer/:id": one credit customer's ledger on a page of its own: the balance, the entries
// and, at the foot, the reminder, the payment link, credit and payment, and the way back.
Page {
    id: screen

    property string customerId: ""
    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property CustomerLedgerModel viewModel: CustomerLedgerModel { customerId: screen.customerId }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool phone: ResponsiveHelper.isMobile(windowWidth)
    readonly property bool denied: viewModel.resolved && !viewModel.canView
    readonly property bool showsCustomer: !denied && viewModel.status === ScreenModel.Ready
    readonly property color red: "#EF4444"
    readonly property color green: "#22C55E"

    function leave() {
        Navigator.back("/khata")
    }

    background: Rectangle { color: screen.shades.scaffold }

    Connections {
        target: screen.viewModel
        function onDeletedCustomer() { screen.leave() }
    }

    LedgerSheets {
        ledger: screen.viewModel
        messenger: screen.viewModel.snackBar
    }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "customerBack"
                visible: screen.phone && screen.showsCustomer
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                onClicked: screen.leave()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: "Customer Details"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
            ToolButton {
                objectName: "customerEdit"
                visible: screen.showsCustomer
                enabled: screen.viewModel.canUpdate
                contentItem: AppIcon { name: "edit"; size: 22; color: parent.enabled ? screen.shades.text : screen.shades.outline }
                ToolTip.text: "Edit Details"
                ToolTip.visible: hovered
                onClicked: screen.viewModel.edit()
            }
        }
    }

    Label {
        objectName: "customerDenied"
        anchors.centerIn: parent
        visible: screen.denied
        text: screen.viewModel.deniedText
        textFormat: Text.PlainText
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.denied && screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    ErrorState {
        anchors.fill: parent
        visible: !screen.denied && screen.viewModel.status === ScreenModel.Failed
        message: "Failed to load customer"
    }
    Label {
        objectName: "customerNotFound"
        anchors.centerIn: parent
        visible: !screen.denied && screen.viewModel.status === ScreenModel.Empty
        text: "Customer not found"
    }

    // The balance block's colours: red while owed, the success gradient otherwise.
    component BalanceGradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: screen.viewModel.owes ? "#EF4444" : AppColors.successGradientStart }
        GradientStop { position: 1; color: screen.viewModel.owes ? "#DC2626" : AppColors.successGradientEnd }
    }

    // One entry of the list.
    component EntryTile: RowLayout {
        id: tile
        required property bool purchase
        required property string typeLabel
        required property string amountText
        required property string when
        readonly property color tint: purchase ? screen.red : screen.green
        spacing: 12
        Rectangle {
            Layout.preferredWidth: screen.phone ? 32 : 40
            Layout.preferredHeight: Layout.preferredWidth
            radius: width / 2
            color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.1)
            AppIcon { anchors.centerIn: parent; name: tile.purchase ? "receipt_long" : "payments"; size: 18; color: tile.tint }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { Layout.fillWidth: true; text: tile.typeLabel; font.bold: true; color: screen.shades.text }
            Label { Layout.fillWidth: true; text: tile.when; font.pixelSize: 11; color: screen.shades.secondaryText }
        }
        Label { Layout.alignment: Qt.AlignRight | Qt.AlignVCenter; text: tile.amountText; font.bold: true; color: tile.tint }
    }

    // Wide: one scrolling page, at most 800 wide.
    Flickable {
        objectName: "customerWide"
        anchors.fill: parent
        visible: screen.showsCustomer && !screen.phone
        contentHeight: wideColumn.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: wideColumn
            width: Math.min(800, parent.width - 32)
            x: (parent.width - width) / 2
            y: 16
            spacing: 16
            RowLayout {
                spacing: 16
                Rectangle {
                    Layout.preferredWidth: 80
                    Layout.preferredHeight: 80
                    radius: 40
                    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.1)
                    Label { anchors.centerIn: parent; text: screen.viewModel.letter; font.pixelSize: 32; font.bold: true; color: AppColors.primary }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Label { objectName: "customerName"; Layout.fillWidth: true; text: screen.viewModel.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 22; font.bold: true; color: screen.shades.text }
                    Label { text: "📞 " + screen.viewModel.phoneText; color: screen.shades.secondaryText }
                    Label { visible: screen.viewModel.address !== ""; Layout.fillWidth: true; text: "📍 " + screen.viewModel.address; textFormat: Text.PlainText; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight; color: screen.shades.secondaryText }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: balanceColumn.implicitHeight + 32
                radius: 12
                gradient: BalanceGradient {}
                ColumnLayout {
                    id: balanceColumn
                    anchors.centerIn: parent
                    spacing: 4
                    Label { Layout.alignment: Qt.AlignHCenter; text: "कुल बाकी (Total Due)"; font.family: AppTypography.hindiFamily; color: "white" }
                    Label { objectName: "customerDue"; Layout.alignment: Qt.AlignHCenter; text: screen.viewModel.dueText; color: "white"; font.pixelSize: 34; font.bold: true }
                    Label { objectName: "fullyPaid"; Layout.alignment: Qt.AlignHCenter; visible: !screen.viewModel.owes; text: "✅ Fully Paid"; color: "white" }
                }
            }
            Label { text: "TRANSACTIONS"; font.bold: true; font.letterSpacing: 1; color: screen.shades.secondaryText }
            AppCard {
                padding: 0
                Layout.fillWidth: true
                Layout.preferredHeight: wideEntries.implicitHeight + 16
                ColumnLayout {
                    id: wideEntries
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 0
                    BusyIndicator { visible: screen.viewModel.entriesState === CustomerLedgerModel.Loading; running: visible; Layout.alignment: Qt.AlignHCenter }
                    Label { visible: screen.viewModel.entriesState === CustomerLedgerModel.Failed; text: "Failed to load transactions"; Layout.alignment: Qt.AlignHCenter; padding: 12 }
                    Label { objectName: "noEntries"; visible: screen.viewModel.entriesState === CustomerLedgerModel.Ready && screen.viewModel.entries.count === 0; text: "No transactions yet"; Layout.alignment: Qt.AlignHCenter; padding: 12; color: screen.shades.secondaryText }
                    Repeater {
                        objectName: "wideEntryTiles"
                        model: screen.viewModel.entriesState === CustomerLedgerModel.Ready ? screen.viewModel.firstEntries : null
                        delegate: ColumnLayout {
                            required property int index
                            required property bool purchase
                            required property string typeLabel
                            required property string amountText
                            required property string when
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle { visible: index > 0; Layout.fillWidth: true; Layout.preferredHeight: 1; color: screen.shades.divider }
                            EntryTile {
                                Layout.fillWidth: true
                                Layout.margins: 8
                                purchase: parent.purchase
                                typeLabel: parent.typeLabel
                                amountText: parent.amountText
                                when: parent.when
                            }
                        }
                    }
                    Label { objectName: "moreEntries"; visible: screen.viewModel.moreText !== ""; text: screen.viewModel.moreText; padding: 8; color: screen.shades.secondaryText }
                }
            }
        }
    }

    // Phone: a header block and every entry in a scrolling list.
    ColumnLayout {
        objectName: "customerPhone"
        anchors.fill: parent
        anchors.margins: 12
        visible: screen.showsCustomer && screen.phone
        spacing: 12
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 88
            radius: 12
            gradient: BalanceGradient {}
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    radius: 22
                    color: Qt.rgba(1, 1, 1, 0.25)
                    Label { anchors.centerIn: parent; text: screen.viewModel.letter; color: "white"; font.bold: true; font.pixelSize: 18 }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Label { Layout.fillWidth: true; text: screen.viewModel.name; textFormat: Text.PlainText; elide: Text.ElideRight; color: "white"; font.bold: true; font.pixelSize: 16 }
                        ToolButton {
                            objectName: "phoneDelete"
                            visible: screen.viewModel.canDelete
                            contentItem: AppIcon { name: "delete"; size: 20; color: "white" }
                            ToolTip.text: "Delete Customer"
                            ToolTip.visible: hovered
                            onClicked: screen.viewModel.askDelete()
                        }
                    }
                    ItemDelegate {
                        objectName: "phoneCall"
                        padding: 0
                        contentItem: RowLayout {
                            spacing: 4
                            AppIcon { name: "phone"; size: 14; color: "white" }
                            Label { text: screen.viewModel.phoneText; color: "white"; font.pixelSize: 12 }
                        }
                        background: null
                        onClicked: screen.viewModel.call(false)
                    }
                }
                ColumnLayout {
                    spacing: 0
                    Label { Layout.alignment: Qt.AlignRight; text: "Total Due"; color: "white"; font.pixelSize: 11 }
                    Label { objectName: "phoneDue"; Layout.alignment: Qt.AlignRight; text: screen.viewModel.dueText; color: "white"; font.bold: true; font.pixelSize: 20 }
                }
            }
        }
        Label { text: "TRANSACTIONS"; font.bold: true; font.letterSpacing: 1; color: screen.shades.secondaryText }
        AppCard {
            padding: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; visible: screen.viewModel.entriesState === CustomerLedgerModel.Loading; running: visible }
            Label { anchors.centerIn: parent; visible: screen.viewModel.entriesState === CustomerLedgerModel.Failed; text: "Failed to load transactions" }
            Label { anchors.centerIn: parent; visible: screen.viewModel.entriesState === CustomerLedgerModel.Ready && screen.viewModel.entries.count === 0; text: "No transactions yet"; color: screen.shades.secondaryText }
            ListView {
                objectName: "phoneEntries"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                model: screen.viewModel.entries
                // The next page is read as the end comes into view.
                onAtYEndChanged: if (atYEnd && screen.viewModel.canLoadMore) screen.viewModel.loadMore()
                delegate: EntryTile { width: ListView.view.width; height: 48 }
                
            }
        }
    }

    footer: ColumnLayout {
        visible: screen.showsCustomer
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 6
            FootButton { objectName: "linkButton"; visible: screen.viewModel.owes; glyph: "link"; label: "Link"; tint: AppColors.primary; onClicked: screen.viewModel.sendPaymentLink() }
            FootButton { objectName: "remindButton"; visible: screen.viewModel.owes; glyph: "message"; label: "Remind"; tint: AppColors.primary; onClicked: screen.viewModel.sendReminder() }
            FootButton { objectName: "udhaarButton"; glyph: "add_circle_outline"; label: "Udhaar"; tint: screen.red; enabled: screen.viewModel.canCreate; onClicked: screen.viewModel.giveCredit() }
            FootButton { objectName: "payButton"; glyph: "currency_rupee"; label: "Pay"; tint: screen.green; filled: true; enabled: screen.viewModel.canUpdate; onClicked: screen.viewModel.receivePayment() }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: screen.shades.divider }
        RowLayout {
            objectName: "customerNavBar"
            Layout.fillWidth: true
            spacing: 0
            Repeater {
                model: [["Walk-in", "point_of_sale", "/billing"], ["Khata", "account_balance_wallet", "/khata"],
                        ["Menu", "restaurant_menu", "/products"], ["Dashboard", "dashboard", "/dashboard"],
                        ["Bills", "receipt", "/bills"]]
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    objectName: "customerNav" + index
                    // Five equal cells, whatever each label's length.
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    contentItem: ColumnLayout {
                        spacing: 2
                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: modelData[1]; size: 20; color: index === 1 ? AppColors.primary : screen.shades.secondaryText }
                        Label { Layout.alignment: Qt.AlignHCenter; text: modelData[0]; font.pixelSize: 11; color: index === 1 ? AppColors.primary : screen.shades.secondaryText }
                    }
                    onClicked: Navigator.go(modelData[2])
                }
            }
        }
    }

    // A button of the foot's action row: outlined in its colour, or filled with it.
    component FootButton: Button {
        id: foot
        property string glyph
        property string label
        property color tint
        property bool filled: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 56
        // The outline is the button's whole height, as its icon and label are.
        topInset: 0
        bottomInset: 0
        background: Rectangle {
            radius: 8
            color: foot.filled ? foot.tint : "transparent"
            border.width: foot.filled ? 0 : 1.5
            border.color: foot.tint
            opacity: foot.enabled ? 1 : 0.4
        }
        contentItem: ColumnLayout {
            spacing: 2
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: foot.glyph; size: 20; color: foot.filled ? "white" : foot.tint }
            // As wide as the button's content, never read from the button's width: the row sizes
            // the buttons from what they hold.
            Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: foot.label; elide: Text.ElideRight; color: foot.filled ? "white" : foot.tint; font.bold: true }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
        z: 10
    }
}
