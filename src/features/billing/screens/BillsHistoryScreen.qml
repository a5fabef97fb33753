import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// "/bills": the store's bills and expenses, ten a page, with their filters, the expense entry,
// the CSV import and the export; each bill's details, share popup and receipt print.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property BillsHistoryScreenModel viewModel: BillsHistoryScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property PanelContent panel: parent as PanelContent
    readonly property bool phone: ResponsiveHelper.isMobile(width)
    readonly property bool desktop: ResponsiveHelper.isDesktop(width)
    readonly property bool headerShown: panel !== null || desktop
    readonly property bool table: width >= 900
    readonly property bool compact: !phone && !desktop
    readonly property var avatarColours: ["#2563EB", "#16A34A", "#EA580C", "#9333EA", "#0D9488", "#DB2777", "#4F46E5", "#DC2626"]

    function paymentTint(name) {
        return name === "cash" ? "#16A34A" : name === "upi" ? "#9333EA" : name === "udhar" ? "#EA580C" : "#64748B"
    }
    function cardTint(name) {
        return name === "cash" ? "#16A34A" : name === "upi" ? "#2563EB" : name === "udhar" ? "#EA580C" : "#64748B"
    }
    function paymentIcon(name) {
        return name === "cash" ? "payments" : name === "upi" ? "qr_code" : name === "udhar" ? "pending_actions" : "help_outline"
    }
    function pickRange() {
        rangePicker.showCustomDateRangePicker(new Date(2020, 0, 1),
            screen.viewModel.hasDateRange ? { start: screen.viewModel.rangeStart, end: screen.viewModel.rangeEnd } : null,
            new Date(),
            function(range) { if (range) screen.viewModel.pickDateRange(range.start, range.end) })
    }
    function openDetails(id) {
        details.bill = screen.viewModel.details(id)
        details.open()
    }
    function openShare(id) { share.show(screen.viewModel.bill(id)) }

    background: Rectangle { color: screen.shades.scaffold }

    DateRangePicker { id: rangePicker }
    BillExportDialog { id: exportDialog; messenger: screen.viewModel.snackBar }
    AddExpensePopup { id: expensePopup; messenger: screen.viewModel.snackBar }
    BillDetailsPopup { id: details }
    BillSharePopup { id: share; messenger: screen.viewModel.snackBar }
    PaymentFilterModel { id: paymentFilter }

    // The import under way: it cannot be dismissed and closes itself when the import ends.
    AppDialog {
        id: importProgress
        objectName: "importProgress"
        modal: true
        closePolicy: Popup.NoAutoClose
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(360, (parent ? parent.width : 360) - 32)
        visible: screen.viewModel.uploading
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        header: RowLayout {
            spacing: 8
            Item { implicitWidth: 12 }
            BusyIndicator { implicitWidth: 20; implicitHeight: 20; running: importProgress.visible }
            Label {
                Layout.topMargin: 16
                text: "Importing Bills"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
        }
        contentItem: ColumnLayout {
            spacing: 8
            ProgressBar { Layout.fillWidth: true; value: screen.viewModel.importFraction }
            Label { objectName: "importProgressText"; text: screen.viewModel.importProgressText; color: screen.shades.text }
            Label { objectName: "importPercentText"; text: screen.viewModel.importPercentText; color: screen.shades.secondaryText }
        }
    }

    // Inline components do not see the page's ids: they are handed what they show.
    component TransferButtons: RowLayout {
        id: transfer
        property bool canImport: false
        signal importPressed()
        signal exportPressed()
        spacing: 8
        Button {
            objectName: "importCsvButton"
            text: "Import CSV"
            flat: true
            enabled: transfer.canImport
            onClicked: transfer.importPressed()
        }
        Button {
            objectName: "exportButton"
            text: "Export"
            highlighted: true
            onClicked: transfer.exportPressed()
        }
    }

    component PaymentChip: Rectangle {
        id: chip
        property string label
        property string iconName
        property color tint
        radius: 10
        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: 24
        color: "transparent"
        border.color: chip.tint
        RowLayout {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            AppIcon { name: chip.iconName; size: 14; color: chip.tint }
            Label { text: chip.label; font.pixelSize: 12; color: chip.tint }
        }
    }

    header: ColumnLayout {
        spacing: 0
        RowLayout {
            objectName: "historyHeader"
            visible: screen.headerShown
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            Label {
                text: "Bills & Expenses"
                font.pixelSize: 20
                font.bold: true
                color: screen.shades.text
            }
            Rectangle {
                radius: 8
                color: screen.shades.card
                border.color: screen.shades.divider
                implicitWidth: dateRow.implicitWidth + 16
                implicitHeight: 32
                RowLayout {
                    id: dateRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { name: "calendar_today"; size: 16; color: screen.shades.secondaryText }
                    Label {
                        text: screen.viewModel.headerDate + "  " + screen.viewModel.headerTime
                        font.pixelSize: 12
                        color: screen.shades.secondaryText
                    }
                }
            }
            Item { Layout.fillWidth: true }
            TransferButtons {
                canImport: screen.viewModel.canImport
                onImportPressed: screen.viewModel.importCsv()
                onExportPressed: exportDialog.show()
            }
            ActionButton {
                objectName: "printReportButton"
                flat: true
                writer: screen.viewModel
                write: "printReport"
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "print"; size: 18; color: screen.Material.accent }
                    Label { text: "Print Report"; color: screen.Material.accent }
                }
                background: Rectangle { radius: 18; color: "transparent"; border.color: screen.shades.divider }
                onClicked: screen.viewModel.printReport()
            }
        }

        // The phone's filters: the search over a row of chips.
        ColumnLayout {
            visible: screen.phone
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            TextField {
                objectName: "phoneSearch"
                Layout.fillWidth: true
                placeholderText: "Search bills or expenses..."
                text: screen.viewModel.searchQuery
                onTextEdited: screen.viewModel.setSearchQuery(text)
            }
            Flickable {
                Layout.fillWidth: true
                implicitHeight: chips.implicitHeight
                contentWidth: chips.implicitWidth
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                RowLayout {
                    id: chips
                    spacing: 8
                    Button {
                        objectName: "dateChip"
                        text: screen.viewModel.dateChipText
                        flat: true
                        onClicked: screen.pickRange()
                    }
                    Button {
                        objectName: "paymentChip"
                        text: paymentFilter.choices[paymentFilter.currentIndex]
                        flat: true
                        onClicked: paymentMenu.popup()
                        Menu {
                            id: paymentMenu
                            Repeater {
                                model: paymentFilter.choices
                                MenuItem {
                                    required property string modelData
                                    required property int index
                                    text: modelData
                                    checkable: true
                                    checked: paymentFilter.currentIndex === index
                                    onTriggered: paymentFilter.choose(index)
                                }
                            }
                        }
                    }
                    Button {
                        objectName: "typeChip"
                        text: screen.viewModel.recordTypeLabel
                        flat: true
                        onClicked: typeMenu.popup()
                        Menu {
                            id: typeMenu
                            Repeater {
                                model: ["All Records", "Bills Only", "Expenses Only"]
                                MenuItem {
                                    required property string modelData
                                    required property int index
                                    text: modelData
                                    checkable: true
                                    checked: screen.viewModel.recordTypeIndex === index
                                    onTriggered: screen.viewModel.setRecordType(index)
                                }
                            }
                        }
                    }
                    Button {
                        objectName: "expenseChip"
                        text: "Expense"
                        flat: true
                        Material.foreground: "#EA580C"
                        enabled: screen.viewModel.canAddExpense
                        onClicked: expensePopup.open()
                    }
                    Button {
                        objectName: "exportChip"
                        visible: !screen.headerShown
                        text: "Export"
                        flat: true
                        onClicked: exportDialog.show()
                    }
                }
            }
        }

        // The tablet's and desktop's filters, in one wrapping row.
        Flow {
            visible: !screen.phone
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            TextField {
                objectName: "searchField"
                width: screen.width >= 1100 ? 300 : 240
                placeholderText: "Search..."
                text: screen.viewModel.searchQuery
                onTextEdited: screen.viewModel.setSearchQuery(text)
            }
            Button {
                objectName: "dateFilter"
                text: screen.viewModel.dateRangeText
                flat: true
                onClicked: screen.pickRange()
            }
            ToolButton {
                objectName: "clearDateRange"
                visible: screen.viewModel.hasDateRange
                text: "✕"
                onClicked: screen.viewModel.clearDateRange()
            }
            ComboBox {
                objectName: "paymentFilter"
                width: 170
                model: paymentFilter.choices
                currentIndex: paymentFilter.currentIndex
                onActivated: (index) => paymentFilter.choose(index)
            }
            ComboBox {
                objectName: "recordTypeFilter"
                width: 140
                model: ["All", "Bills", "Expenses"]
                currentIndex: screen.viewModel.recordTypeIndex
                onActivated: (index) => screen.viewModel.setRecordType(index)
            }
            Button {
                objectName: "addExpenseButton"
                text: "Add Expense"
                flat: true
                Material.foreground: "#EA580C"
                enabled: screen.viewModel.canAddExpense
                onClicked: expensePopup.open()
            }
            TransferButtons {
                visible: !screen.headerShown
                canImport: screen.viewModel.canImport
                onImportPressed: screen.viewModel.importCsv()
                onExportPressed: exportDialog.show()
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "historyError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#DC2626"
    }
    ColumnLayout {
        objectName: "historyEmpty"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        spacing: 8
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: screen.viewModel.emptyIcon; size: 64; color: screen.shades.secondaryText }
        Label { Layout.alignment: Qt.AlignHCenter; text: screen.viewModel.emptyText; color: screen.shades.secondaryText }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 0

        // The table's head, for windows of 900 and wider.
        RowLayout {
            visible: screen.table
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            Repeater {
                model: screen.compact ? [["REFERENCE", 2], ["DATE & TIME", 2], ["AMOUNT", 2], ["PAYMENT", 2], ["ACTION", 2]]
                                      : [["TYPE", 1], ["REFERENCE", 2], ["DATE & TIME", 2], ["DETAILS", 2], ["AMOUNT", 2], ["PAYMENT", 2], ["ACTION", 2]]
                Label {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: modelData[1]
                    text: modelData[0]
                    font.pixelSize: 12
                    font.bold: true
                    color: screen.shades.secondaryText
                    topPadding: 8
                    bottomPadding: 8
                }
            }
        }

        ListView {
            objectName: "historyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: screen.table ? 0 : 8
            model: screen.viewModel.records
            delegate: Item {
                id: entry
                required property var record
                width: ListView.view.width
                height: screen.table ? 56 : cardItem.implicitHeight
                RowLayout {
                    readonly property var record: entry.record
                    visible: screen.table
                    width: parent.width
                    objectName: record ? "historyRow_" + record.id : ""
                    spacing: 8
                    height: 56
                    Item {
                        visible: !screen.compact
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: typeLabel.implicitHeight
                        RowLayout {
                            id: typeLabel
                            spacing: 4
                            AppIcon { visible: record.bill; name: "receipt"; size: 16; color: screen.shades.secondaryText }
                            Label {
                                text: record.bill ? "Bill" : "Expense"
                                color: record.bill ? screen.shades.text : "#EA580C"
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        spacing: 4
                        Label {
                            objectName: "rowReference"
                            text: record.reference
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                            color: screen.shades.text
                        }
                        SyncBadge { pending: record.pending }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        spacing: 0
                        Label { text: record.dateText; color: screen.shades.text }
                        Label { text: record.timeText; font.pixelSize: 11; color: screen.shades.secondaryText }
                    }
                    RowLayout {
                        visible: !screen.compact
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        spacing: 6
                        Rectangle {
                            visible: record.bill
                            implicitWidth: 32
                            implicitHeight: 32
                            radius: 16
                            color: screen.avatarColours[record.avatarColour]
                            Label { anchors.centerIn: parent; text: record.initials; textFormat: Text.PlainText; color: "white"; font.bold: true }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: record.details
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: screen.shades.text
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        text: record.amountText
                        font.weight: Font.DemiBold
                        color: record.bill ? screen.shades.text : "#DC2626"
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        implicitHeight: 24
                        PaymentChip {
                            label: record.paymentLabel
                            iconName: screen.paymentIcon(record.paymentName)
                            tint: screen.paymentTint(record.paymentName)
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        spacing: 0
                        ToolButton {
                            objectName: "viewButton"
                            visible: record.bill
                            contentItem: AppIcon { name: "visibility"; size: 20; color: screen.shades.secondaryText }
                            text: "View"
                            ToolTip.visible: hovered
                            ToolTip.text: "View"
                            onClicked: screen.openDetails(record.id)
                        }
                        ToolButton {
                            objectName: "shareButton"
                            visible: record.bill
                            contentItem: AppIcon { name: "share"; size: 20; color: screen.shades.secondaryText }
                            text: "Share"
                            ToolTip.visible: hovered
                            ToolTip.text: "Share"
                            onClicked: screen.openShare(record.id)
                        }
                        ToolButton {
                            objectName: "printButton"
                            visible: record.bill
                            contentItem: AppIcon { name: "print"; size: 20; color: screen.shades.secondaryText }
                            text: "Print"
                            ToolTip.visible: hovered
                            ToolTip.text: "Print"
                            onClicked: screen.viewModel.printBill(record.id)
                        }
                        ToolButton {
                            visible: !record.bill
                            contentItem: AppIcon { name: "edit"; size: 20; color: screen.shades.secondaryText }
                            text: "Edit"
                            enabled: false
                        }
                        ToolButton {
                            visible: !record.bill
                            contentItem: AppIcon { name: "delete"; size: 20; color: screen.shades.secondaryText }
                            text: "Delete"
                            enabled: false
                        }
                    }
                }
                ItemDelegate {
                    id: cardItem
                    readonly property var record: entry.record
                    visible: !screen.table
                    width: parent.width
                    objectName: record ? "historyCard_" + record.id : ""
                    leftInset: 12
                    rightInset: 12
                    leftPadding: 24
                    rightPadding: 24
                    background: Rectangle { radius: 12; color: screen.shades.card; border.color: screen.shades.divider }
                    onClicked: if (record.bill) screen.openDetails(record.id)
                    contentItem: ColumnLayout {
                        spacing: 4
                        RowLayout {
                            spacing: 6
                            Label {
                                objectName: "cardTitle"
                                text: record.cardTitle
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                color: screen.shades.text
                            }
                            SyncBadge { visible: record.bill; pending: record.pending }
                            Item { Layout.fillWidth: true }
                            ToolButton {
                                objectName: "cardShare"
                                visible: record.bill
                                contentItem: AppIcon { name: "share"; size: 20; color: screen.shades.secondaryText }
                                onClicked: screen.openShare(record.id)
                            }
                            Label {
                                text: record.bill ? "BILL" : "EXPENSE"
                                font.pixelSize: 10
                                font.bold: true
                                color: record.bill ? AppColors.primary : "#EA580C"
                            }
                        }
                        RowLayout {
                            Label {
                                Layout.fillWidth: true
                                text: record.details
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: screen.shades.secondaryText
                            }
                            Label { text: record.cardDateText; font.pixelSize: 12; color: screen.shades.secondaryText }
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                        RowLayout {
                            Label {
                                Layout.fillWidth: true
                                text: record.cardAmountText
                                font.bold: true
                                color: record.bill ? screen.shades.text : "#DC2626"
                            }
                            Label {
                                visible: record.bill
                                text: record.paymentEmoji + " " + record.paymentLabel
                                font.pixelSize: 12
                                color: screen.cardTint(record.paymentName)
                            }
                        }
                    }
                }
            }
        }

        // The pagination bar.
        RowLayout {
            objectName: "paginationBar"
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 6
            Label {
                objectName: "footerText"
                text: screen.phone ? screen.viewModel.phoneFooterText : screen.viewModel.footerText
                color: screen.shades.secondaryText
            }
            Label {
                objectName: "csvImportedText"
                visible: !screen.phone && text.length > 0
                text: screen.viewModel.csvImportedText
                color: screen.shades.secondaryText
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "previousChevron"
                visible: screen.phone
                text: "‹"
                enabled: screen.viewModel.canPrevious
                onClicked: screen.viewModel.previousPage()
            }
            Label {
                visible: screen.phone
                text: screen.viewModel.page + "/" + screen.viewModel.totalPages
                color: screen.shades.text
            }
            ToolButton {
                objectName: "nextChevron"
                visible: screen.phone
                text: "›"
                enabled: screen.viewModel.canNext
                onClicked: screen.viewModel.nextPage()
            }
            Button {
                objectName: "previousPage"
                visible: !screen.phone
                text: "Previous"
                flat: true
                enabled: screen.viewModel.canPrevious
                onClicked: screen.viewModel.previousPage()
            }
            Repeater {
                model: screen.phone ? [] : screen.viewModel.pageButtons
                // A page's number, or " … " (0) between two that are more than one apart.
                delegate: Rectangle {
                    id: pageCell
                    required property int modelData
                    readonly property bool current: modelData === screen.viewModel.page
                    objectName: modelData === 0 ? "" : "pageButton" + modelData
                    implicitWidth: modelData === 0 ? gap.implicitWidth : 32
                    implicitHeight: 32
                    radius: 6
                    color: current ? AppColors.primary : "transparent"
                    border.color: current || modelData === 0 ? color : screen.shades.divider
                    Label {
                        id: gap
                        anchors.centerIn: parent
                        text: pageCell.modelData === 0 ? " … " : pageCell.modelData
                        color: pageCell.current ? "white" : screen.shades.text
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: pageCell.modelData > 0 && !pageCell.current
                        onClicked: screen.viewModel.goToPage(pageCell.modelData)
                    }
                }
            }
            Button {
                objectName: "nextPage"
                visible: !screen.phone
                text: "Next"
                flat: true
                enabled: screen.viewModel.canNext
                onClicked: screen.viewModel.nextPage()
            }
        }
    }




    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
