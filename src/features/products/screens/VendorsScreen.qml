import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.products

// "/vendors": the vendors with what the store owes each; the add sheet, and one vendor's detail
// sheet with purchases and payments, its history, its purchases and its details.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property VendorsScreenModel viewModel: VendorsScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView
    readonly property color owedColour: "#EA580C"
    readonly property color settledColour: "#16A34A"
    property var supplyItems: []
    property bool recordingPurchase: true

    function owingColour(owing, settledDefault) {
        return owing > 0 ? owedColour : (owing < 0 || !settledDefault ? settledColour : screen.shades.text)
    }

    background: Rectangle { color: screen.shades.scaffold }

    header: Label {
        visible: screen.viewModel.resolved
        text: "Vendors"
        font.pixelSize: 20
        font.bold: true
        padding: 16
        color: screen.shades.text
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.viewModel.status === ScreenModel.Loading)
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        message: screen.viewModel.deniedText
    }
    Label {
        objectName: "vendorsNotice"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: screen.shows && screen.viewModel.notice.length > 0
        text: screen.viewModel.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: screen.shades.secondaryText
    }

    ListView {
        objectName: "vendorsList"
        anchors.fill: parent
        anchors.margins: 8
        bottomMargin: 72
        visible: screen.shows && screen.viewModel.status === ScreenModel.Ready
        spacing: 6
        clip: true
        model: screen.viewModel.vendors
        delegate: ItemDelegate {
            id: card
            required property var record
            objectName: "vendorCard"
            width: ListView.view.width
            background: Rectangle { radius: 12; color: screen.shades.card; border.color: screen.shades.divider }
            onClicked: {
                screen.viewModel.openVendor(card.record.id)
                tabs.currentIndex = 0
                detailSheet.open()
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: AppColors.primaryBg
                    Label { anchors.centerIn: parent; text: card.record.initial; textFormat: Text.PlainText; font.bold: true }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: card.record.name
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.record.subtitle
                        textFormat: Text.PlainText
                        color: screen.shades.secondaryText
                        elide: Text.ElideRight
                    }
                }
                ColumnLayout {
                    spacing: 0
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: card.record.amountText
                        font.bold: true
                        color: screen.owingColour(card.record.owing, true)
                    }
                    Label {
                        Layout.alignment: Qt.AlignRight
                        visible: card.record.caption.length > 0
                        text: card.record.caption
                        font.pixelSize: 10
                        color: screen.owingColour(card.record.owing, true)
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "addVendorFab"
        visible: screen.shows
        enabled: screen.viewModel.canCreate
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        highlighted: true
        radius: 24
        text: "+  Add Vendor"
        leftPadding: 20
        rightPadding: 20
        onClicked: {
            if (!screen.viewModel.mayAdd())
                return
            for (const field of [vendorName, vendorPhone, vendorEmail, vendorAddress, supplyInput])
                field.text = ""
            nameMessage.text = ""
            emailMessage.text = ""
            screen.supplyItems = []
            screen.viewModel.clearAddError()
            addSheet.open()
        }
    }

    Connections {
        target: screen.viewModel
        function onVendorAdded() { addSheet.close() }
        function onRecorded() { recordDialog.close() }
        function onVendorDeleted() { detailSheet.close() }
    }

    Drawer {

        Material.accent: AppColors.primary
        id: addSheet
        objectName: "addVendorSheet"
        edge: Qt.BottomEdge
        parent: Overlay.overlay
        dragMargin: 0
        width: parent ? parent.width : 0
        height: Math.min(parent ? parent.height * 0.9 : 0, addColumn.implicitHeight + 40)
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        background: Rectangle { color: screen.shades.card }

        function addSupplyItem() {
            const item = supplyInput.text.trim()
            if (item.length > 0)
                screen.supplyItems = screen.supplyItems.concat([item])
            supplyInput.text = ""
        }

        Flickable {
            anchors.fill: parent
            anchors.margins: 20
            contentHeight: addColumn.implicitHeight
            clip: true
            ColumnLayout {
                id: addColumn
                width: parent.width
                spacing: 8
                Label { text: "Add Vendor"; font.pixelSize: 18; font.bold: true }
                TextField { id: vendorName; objectName: "vendorName"; Layout.fillWidth: true; placeholderText: "Vendor Name *" }
                Label { id: nameMessage; visible: text.length > 0; color: "#DC2626"; font.pixelSize: 12 }
                TextField {
                    id: vendorPhone
                    Layout.fillWidth: true
                    placeholderText: "Phone"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                }
                TextField {
                    id: vendorEmail
                    objectName: "vendorEmail"
                    Layout.fillWidth: true
                    placeholderText: "Email"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                }
                Label { id: emailMessage; visible: text.length > 0; color: "#DC2626"; font.pixelSize: 12 }
                TextArea {
                    id: vendorAddress
                    Layout.fillWidth: true
                    Layout.preferredHeight: 64
                    placeholderText: "Address"
                    wrapMode: TextEdit.Wrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        id: supplyInput
                        Layout.fillWidth: true
                        placeholderText: "Supply Item (e.g. Rice, Oil)"
                        onAccepted: addSheet.addSupplyItem()
                    }
                    RoundButton {
                        highlighted: true
                        text: "+"
                        ToolTip.visible: hovered
                        ToolTip.text: "Add supply item"
                        onClicked: addSheet.addSupplyItem()
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    visible: screen.supplyItems.length > 0
                    spacing: 6
                    Repeater {
                        model: screen.supplyItems
                        delegate: Button {
                            required property string modelData
                            required property int index
                            flat: true
                            text: modelData + "  ✕"
                            onClicked: {
                                const items = screen.supplyItems.slice()
                                items.splice(items.indexOf(modelData), 1)
                                screen.supplyItems = items
                            }
                        }
                    }
                }
                Label {
                    objectName: "addVendorError"
                    Layout.fillWidth: true
                    visible: screen.viewModel.addError.length > 0
                    text: screen.viewModel.addError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#DC2626"
                }
                ActionButton {
                    objectName: "addVendorButton"
                    Layout.fillWidth: true
                    highlighted: true
                    writer: screen.viewModel
                    write: "addVendor"
                    text: screen.viewModel.saving ? "Adding..." : "Add Vendor"
                    onClicked: {
                        nameMessage.text = screen.viewModel.nameError(vendorName.text)
                        emailMessage.text = screen.viewModel.emailError(vendorEmail.text)
                        if (nameMessage.text.length > 0 || emailMessage.text.length > 0)
                            return
                        screen.viewModel.addVendor(vendorName.text, vendorPhone.text, vendorEmail.text,
                                                   vendorAddress.text, screen.supplyItems, supplyInput.text)
                    }
                }
            }
        }
    }

    Drawer {

        Material.accent: AppColors.primary
        id: detailSheet
        objectName: "vendorDetailSheet"
        readonly property var vendor: screen.viewModel.selected
        edge: Qt.BottomEdge
        parent: Overlay.overlay
        dragMargin: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height * 0.7 : 0
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        background: Rectangle { color: screen.shades.card; radius: 16 }
        onClosed: screen.viewModel.closeVendor()

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
            visible: detailSheet.vendor !== undefined
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 40
                implicitHeight: 4
                radius: 2
                color: screen.shades.divider
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    implicitWidth: 52
                    implicitHeight: 52
                    radius: 26
                    color: AppColors.primaryBg
                    Label {
                        anchors.centerIn: parent
                        text: detailSheet.vendor ? detailSheet.vendor.initial : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 22
                        font.bold: true
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: detailSheet.vendor ? detailSheet.vendor.name : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 20
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        visible: !!detailSheet.vendor && detailSheet.vendor.phone.length > 0
                        text: detailSheet.vendor ? detailSheet.vendor.phone : ""
                        textFormat: Text.PlainText
                        color: screen.shades.secondaryText
                    }
                }
                ToolButton {
                    objectName: "deleteVendorButton"
                    visible: screen.viewModel.canDelete
                    ToolTip.visible: hovered
                    ToolTip.text: "Delete vendor"
                    contentItem: AppIcon { name: "delete"; size: 22; color: "#DC2626" }
                    onClicked: deleteDialog.open()
                }
                ColumnLayout {
                    spacing: 0
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: detailSheet.vendor ? detailSheet.vendor.amountText : ""
                        font.pixelSize: 20
                        font.bold: true
                        color: detailSheet.vendor ? screen.owingColour(detailSheet.vendor.owing, false) : screen.shades.text
                    }
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: detailSheet.vendor ? detailSheet.vendor.detailCaption : ""
                        font.pixelSize: 11
                        color: screen.shades.secondaryText
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Button {
                    objectName: "recordPurchaseButton"
                    Layout.fillWidth: true
                    highlighted: true
                    enabled: screen.viewModel.canUpdate && !screen.viewModel.recording
                    text: "🛒  Record Purchase"
                    onClicked: {
                        if (!screen.viewModel.mayRecord())
                            return
                        screen.recordingPurchase = true
                        amountInput.text = ""
                        noteInput.text = ""
                        recordDialog.open()
                    }
                }
                Button {
                    objectName: "recordPaymentButton"
                    Layout.fillWidth: true
                    flat: true
                    enabled: screen.viewModel.canUpdate && !screen.viewModel.recording
                    text: "💳  Record Payment"
                    background: Rectangle { radius: 4; color: "transparent"; border.color: screen.shades.outline }
                    onClicked: {
                        if (!screen.viewModel.mayRecord())
                            return
                        screen.recordingPurchase = false
                        amountInput.text = ""
                        noteInput.text = ""
                        recordDialog.open()
                    }
                }
            }
            TabBar {
                id: tabs
                objectName: "vendorTabs"
                Layout.fillWidth: true
                TabButton { objectName: "historyTab"; text: "History" }
                TabButton { objectName: "purchasesTab"; text: "Purchases" }
                TabButton { objectName: "infoTab"; text: "Info" }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex

                Item {
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: screen.viewModel.historyLoading
                        running: visible
                    }
                    Label {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        visible: !screen.viewModel.historyLoading && (screen.viewModel.historyError.length > 0
                                                                     || screen.viewModel.history.count === 0)
                        text: screen.viewModel.historyError.length > 0
                              ? "Error loading history:\n" + screen.viewModel.historyError
                              : "No transactions yet.\nRecord a purchase or payment."
                        textFormat: Text.PlainText
                        color: screen.viewModel.historyError.length > 0 ? "#DC2626" : screen.shades.secondaryText
                        font.pixelSize: screen.viewModel.historyError.length > 0 ? 12 : 14
                    }
                    ListView {
                        objectName: "historyList"
                        anchors.fill: parent
                        clip: true
                        visible: screen.viewModel.historyError.length === 0
                        model: screen.viewModel.history
                        delegate: ItemDelegate {
                            id: entry
                            required property var record
                            width: ListView.view.width
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    radius: 18
                                    color: entry.record.purchase ? "#FFEDD5" : "#DCFCE7"
                                    Label { anchors.centerIn: parent; text: entry.record.purchase ? "🛒" : "💳" }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label { text: entry.record.title; font.weight: Font.DemiBold }
                                    Label {
                                        Layout.fillWidth: true
                                        text: entry.record.subtitle
                                        textFormat: Text.PlainText
                                        color: screen.shades.secondaryText
                                        elide: Text.ElideRight
                                    }
                                }
                                Label {
                                    text: entry.record.amountText
                                    font.bold: true
                                    color: entry.record.purchase ? screen.owedColour : screen.settledColour
                                }
                            }
                        }
                    }
                }

                Item {
                    Label {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        visible: screen.viewModel.historyError.length > 0 || screen.viewModel.purchases.count === 0
                        text: screen.viewModel.historyError.length > 0 ? "Error: " + screen.viewModel.historyError
                                                                      : "No purchases recorded yet."
                        textFormat: Text.PlainText
                        color: screen.viewModel.historyError.length > 0 ? "#DC2626" : screen.shades.secondaryText
                        font.pixelSize: screen.viewModel.historyError.length > 0 ? 12 : 14
                    }
                    ListView {
                        objectName: "purchasesList"
                        anchors.fill: parent
                        clip: true
                        visible: screen.viewModel.historyError.length === 0
                        model: screen.viewModel.purchases
                        delegate: ItemDelegate {
                            id: bought
                            required property var record
                            width: ListView.view.width
                            contentItem: RowLayout {
                                spacing: 12
                                Label { text: "🛒"; font.pixelSize: 18 }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label { text: bought.record.rupees; font.weight: Font.DemiBold }
                                    Label {
                                        Layout.fillWidth: true
                                        text: bought.record.subtitle
                                        textFormat: Text.PlainText
                                        color: screen.shades.secondaryText
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                        }
                    }
                }

                Flickable {
                    contentHeight: infoColumn.implicitHeight
                    clip: true
                    ColumnLayout {
                        id: infoColumn
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: detailSheet.vendor ? [
                                { icon: "📞", label: "Phone", value: detailSheet.vendor.phone },
                                { icon: "✉️", label: "Email", value: detailSheet.vendor.email },
                                { icon: "📍", label: "Address", value: detailSheet.vendor.address },
                                { icon: "🧾", label: "GST", value: detailSheet.vendor.gstNumber }
                            ].filter(row => row.value.length > 0) : []
                            delegate: ColumnLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 10
                                    Label { text: modelData.icon; color: screen.shades.secondaryText }
                                    Label { text: modelData.label + ": "; font.weight: Font.DemiBold }
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.value
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                    }
                                }
                                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                            }
                        }
                        Label {
                            visible: !!detailSheet.vendor && detailSheet.vendor.supplyItems.length > 0
                            text: "Supply Items"
                            font.weight: Font.DemiBold
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 6
                            Repeater {
                                model: detailSheet.vendor ? detailSheet.vendor.supplyItems : []
                                delegate: Rectangle {
                                    required property string modelData
                                    implicitWidth: chipText.implicitWidth + 20
                                    implicitHeight: 28
                                    radius: 14
                                    color: AppColors.primaryBg
                                    Label { id: chipText; anchors.centerIn: parent; text: modelData; textFormat: Text.PlainText }
                                }
                            }
                        }
                        Label {
                            text: detailSheet.vendor ? detailSheet.vendor.addedText : ""
                            font.pixelSize: 11
                            color: screen.shades.secondaryText
                        }
                    }
                }
            }
        }
    }

    AppDialog {

        Material.accent: AppColors.primary
        id: recordDialog
        objectName: "recordDialog"
        anchors.centerIn: parent
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: screen.recordingPurchase ? "Record Purchase" : "Record Payment"
        width: Math.min(screen.width - 32, 400)
        onOpened: amountInput.forceActiveFocus()
        contentItem: ColumnLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: detailSheet.vendor ? (screen.recordingPurchase ? screen.viewModel.purchaseHint(detailSheet.vendor.name)
                                                                     : screen.viewModel.paymentHint(detailSheet.vendor.name))
                                         : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: screen.shades.secondaryText
            }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "₹ " }
                TextField {
                    id: amountInput
                    objectName: "amountInput"
                    Layout.fillWidth: true
                    placeholderText: "Amount (₹)"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
            }
            TextField {
                id: noteInput
                Layout.fillWidth: true
                placeholderText: screen.recordingPurchase ? "Note / Invoice no. (optional)" : "Note (optional)"
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: recordDialog.close() }
            ActionButton {
                objectName: "confirmRecordButton"
                text: screen.recordingPurchase ? "Record" : "Pay"
                highlighted: true
                writer: screen.viewModel
                write: "record"
                dialog: recordDialog
                onClicked: screen.recordingPurchase ? screen.viewModel.recordPurchase(amountInput.text, noteInput.text)
                                                    : screen.viewModel.recordPayment(amountInput.text, noteInput.text)
            }
        }
    }

    AppDialog {

        Material.accent: AppColors.primary
        id: deleteDialog
        anchors.centerIn: parent
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Delete vendor?"
        width: Math.min(screen.width - 32, 400)
        contentItem: Label {
            text: detailSheet.vendor ? screen.viewModel.deleteQuestion(detailSheet.vendor.name) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: deleteDialog.close() }
            ActionButton {
                text: "Delete"
                highlighted: true
                Material.accent: "#DC2626"
                writer: screen.viewModel
                write: "deleteVendor"
                dialog: deleteDialog
                onClicked: { deleteDialog.close(); screen.viewModel.deleteSelected() }
            }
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
