import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.routing
import core.widgets
import features.permissions
import features.reports

// "/dashboard": the store's overview of one period: the period picker, the sales summary,
// Quick Access, the last seven days' sales, the most sold dishes and the period's wastage.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property DashboardWebScreenModel viewModel: DashboardWebScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView
    readonly property bool narrow: ResponsiveHelper.isMobile(screen.width)
    readonly property int gap: narrow ? 16 : 24

    background: Rectangle { color: screen.shades.scaffold }

    DateRangePicker { id: rangePicker }

    function pickRange() {
        const today = new Date()
        const initial = screen.viewModel.hasCustomRange
            ? { start: screen.viewModel.rangeStart, end: screen.viewModel.rangeEnd }
            : { start: new Date(today.getTime() - 7 * 24 * 3600 * 1000), end: today }
        rangePicker.showCustomDateRangePicker(new Date(today.getFullYear() - 2, 0, 1), initial, today,
            function(range) { if (range) screen.viewModel.setCustomRange(range.start, range.end) })
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        message: screen.viewModel.deniedText
    }

    component PeriodChips: Flickable {
        implicitHeight: 40
        contentWidth: chips.implicitWidth
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Row {
            id: chips
            spacing: 8
            Repeater {
                model: 4
                delegate: Button {
                    id: chip
                    required property int index
                    readonly property bool selected: screen.viewModel.period === chip.index
                    objectName: "dashboardPeriod" + chip.index
                    flat: true
                    background: Rectangle {
                        radius: 16
                        color: chip.selected ? AppColors.primary : "transparent"
                        border.color: chip.selected ? AppColors.primary : screen.shades.divider
                    }
                    contentItem: Label {
                        text: screen.viewModel.periodLabelOf(chip.index)
                        color: chip.selected ? "white" : screen.shades.text
                        font.bold: chip.selected
                        horizontalAlignment: Text.AlignHCenter
                    }
                    onClicked: {
                        screen.viewModel.selectPeriod(chip.index)
                        if (chip.index === 3)
                            screen.pickRange()
                    }
                }
            }
        }
    }

    component Arrow: ToolButton {
        id: arrow
        property bool back: true
        visible: screen.viewModel.showsArrows
        contentItem: AppIcon { name: arrow.back ? "chevron_left" : "chevron_right"; size: 22; color: screen.shades.text }
        ToolTip.visible: hovered && !screen.narrow
        ToolTip.text: (arrow.back ? "Previous " : "Next ") + screen.viewModel.periodLabel
        onClicked: arrow.back ? screen.viewModel.previousPeriod() : screen.viewModel.nextPeriod()
    }

    component RangeLabel: Label {
        objectName: "dashboardRange"
        text: screen.viewModel.dateRangeLabel
        padding: 8
        color: screen.shades.text
        background: Rectangle { radius: 8; color: screen.shades.card; border.color: screen.shades.divider }
    }

    component ExportButton: Button {
        objectName: "dashboardExportPdf"
        text: "Export PDF"
        icon.source: ""
        onClicked: screen.viewModel.exportPdf()
    }

    component ShareButton: Button {
        objectName: "dashboardShare"
        text: "Share"
        highlighted: true
        onClicked: screen.viewModel.share()
    }

    component Card: Rectangle {
        id: card
        property string title
        default property alias content: cardBody.data
        Layout.fillWidth: true
        implicitHeight: cardBody.implicitHeight + 32
        radius: 12
        color: screen.shades.card
        border.color: screen.shades.divider
        ColumnLayout {
            id: cardBody
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            Label { text: card.title; font.bold: true; font.pixelSize: 18; color: screen.shades.text; visible: card.title !== "" }
        }
    }

    Flickable {
        objectName: "dashboardContent"
        anchors.fill: parent
        visible: screen.shows
        contentHeight: page.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: page
            x: 16
            y: 16
            width: parent.width - 32
            spacing: screen.gap

            // The header.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    visible: !screen.narrow
                    Layout.fillWidth: true
                    spacing: 8
                    Arrow { back: true }
                    Arrow { back: false; objectName: "dashboardNext" }
                    PeriodChips { Layout.fillWidth: true }
                    RangeLabel {}
                    ExportButton {}
                    ShareButton {}
                }
                RowLayout {
                    visible: screen.narrow
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: "Dashboard"; font.pixelSize: 20; font.bold: true; color: screen.shades.text }
                    Arrow { back: true }
                    RangeLabel {}
                    Arrow { back: false }
                }
                PeriodChips { visible: screen.narrow; Layout.fillWidth: true }
                RowLayout {
                    visible: screen.narrow
                    Layout.fillWidth: true
                    ExportButton { Layout.fillWidth: true; Layout.preferredWidth: 1 }
                    ShareButton { Layout.fillWidth: true; Layout.preferredWidth: 1 }
                }
            }

            // The summary.
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: screen.viewModel.summaryLoading
                running: visible
            }
            Label {
                visible: screen.viewModel.summaryError !== ""
                text: screen.viewModel.summaryError
                color: "#EF4444"
            }
            // Narrow: one card of three rows, the total with its bill count, the tenders side by
            // side, then expenses and profit.
            AppCard {
                id: mobileStats
                objectName: "dashboardMobileStats"
                padding: 0
                readonly property var cards: screen.viewModel.summaryCards
                visible: screen.narrow && cards.length === 7
                Layout.fillWidth: true
                implicitHeight: mobileRows.implicitHeight + 32
                ColumnLayout {
                    id: mobileRows
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        AppIcon { name: "payments"; size: 28; color: "#3B82F6" }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { text: "Total Sales"; color: screen.shades.secondaryText }
                            Label {
                                text: mobileStats.visible ? mobileStats.cards[0].value : ""
                                font.pixelSize: 24
                                font.bold: true
                                color: screen.shades.text
                            }
                        }
                        Rectangle {
                            implicitWidth: pill.implicitWidth + 20
                            implicitHeight: 28
                            radius: 14
                            color: Qt.alpha("#F97316", 0.15)
                            Row {
                                id: pill
                                anchors.centerIn: parent
                                spacing: 4
                                AppIcon { name: "receipt"; size: 16; color: "#F97316" }
                                Label { text: mobileStats.visible ? mobileStats.cards[1].value : ""; color: "#F97316"; font.bold: true }
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Repeater {
                            model: mobileStats.visible ? mobileStats.cards.slice(2, 5) : []
                            delegate: RowLayout {
                                id: tender
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                spacing: 8
                                Rectangle { visible: tender.index > 0; implicitWidth: 1; Layout.fillHeight: true; color: screen.shades.divider }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Row {
                                        spacing: 4
                                        AppIcon { name: tender.modelData.icon; size: 14; color: tender.modelData.colour }
                                        Label { text: tender.modelData.title; font.pixelSize: 12; color: screen.shades.secondaryText }
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: tender.modelData.value
                                        font.bold: true
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 10
                                        font.pixelSize: 16
                                        color: screen.shades.text
                                    }
                                    Label { text: tender.modelData.percent; font.pixelSize: 12; color: tender.modelData.colour }
                                }
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        AppIcon { name: "shopping_bag"; size: 18; color: "#EF4444" }
                        Label { text: "Expenses"; color: screen.shades.secondaryText }
                        Label { text: mobileStats.visible ? mobileStats.cards[5].value : ""; color: "#EF4444"; font.bold: true }
                        Item { Layout.fillWidth: true }
                        AppIcon {
                            name: mobileStats.visible ? mobileStats.cards[6].icon : ""
                            size: 18
                            color: mobileStats.visible ? mobileStats.cards[6].colour : "transparent"
                        }
                        Label { text: "Profit"; color: screen.shades.secondaryText }
                        Label {
                            text: mobileStats.visible ? mobileStats.cards[6].value : ""
                            color: mobileStats.visible ? mobileStats.cards[6].colour : "transparent"
                            font.bold: true
                        }
                    }
                }
            }
            GridLayout {
                objectName: "dashboardSummary"
                visible: !screen.narrow && screen.viewModel.summaryCards.length > 0
                Layout.fillWidth: true
                columns: 7
                columnSpacing: 16
                rowSpacing: 12
                Repeater {
                    model: screen.viewModel.summaryCards
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "dashboardCard/" + modelData.key
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: figures.implicitHeight + 24
                        radius: 12
                        color: screen.shades.card
                        border.color: screen.shades.divider
                        ColumnLayout {
                            id: figures
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 4
                            Rectangle {
                                implicitWidth: 36
                                implicitHeight: 36
                                radius: 8
                                color: Qt.alpha(modelData.colour, 0.15)
                                AppIcon { anchors.centerIn: parent; name: modelData.icon; size: 20; color: modelData.colour }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.value
                                font.pixelSize: 20
                                font.bold: true
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 11
                                color: modelData.key === "profit" || modelData.key === "expenses" ? modelData.colour : screen.shades.text
                            }
                            Label { visible: modelData.percent !== ""; text: modelData.percent; color: modelData.colour }
                            Label { text: modelData.title; color: screen.shades.secondaryText }
                        }
                    }
                }
            }

            // Quick Access.
            Card {
                objectName: "dashboardQuickAccess"
                title: "Quick Access"
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: screen.viewModel.quickAccess
                        delegate: Column {
                            id: group
                            required property var modelData
                            // Side by side on the wide layout, each group's chips wrapping in its column.
                            width: screen.narrow ? page.width - 32 : Math.min(page.width - 32, 320)
                            spacing: 6
                            Row {
                                spacing: 6
                                AppIcon { name: group.modelData.icon; size: 16; color: screen.shades.secondaryText }
                                Label { text: group.modelData.title; font.pixelSize: 12; color: screen.shades.secondaryText }
                            }
                            Flow {
                                width: parent.width
                                spacing: 6
                                Repeater {
                                    model: group.modelData.entries
                                    delegate: Button {
                                        required property var modelData
                                        objectName: "quickAccess/" + modelData.route
                                        flat: true
                                        contentItem: Row {
                                            spacing: 6
                                            AppIcon { name: modelData.icon; size: 16; color: AppColors.primary }
                                            Label { text: modelData.label; color: screen.shades.text }
                                        }
                                        background: Rectangle { radius: 8; color: "transparent"; border.color: screen.shades.divider }
                                        // Pushed, so going back returns here.
                                        onClicked: Navigator.push(modelData.route)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Sales Trends beside the dishes on the wide layout.
            GridLayout {
                Layout.fillWidth: true
                columns: screen.narrow ? 1 : 2
                columnSpacing: 24
                rowSpacing: 16
                Card {
                    objectName: "dashboardSalesTrends"
                    title: "Sales Trends"
                    Layout.preferredWidth: 65
                    Layout.preferredHeight: screen.narrow ? 250 : 350
                    BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: screen.viewModel.chartLoading; running: visible }
                    SalesTrendsChart {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !screen.viewModel.chartLoading
                        days: screen.viewModel.chartDays
                        scale: screen.viewModel.chartScale
                        shades: screen.shades
                    }
                }
                Card {
                    objectName: "dashboardDishes"
                    title: "Popular Dishes"
                    Layout.preferredWidth: 35
                    Layout.preferredHeight: screen.narrow ? 280 : 350
                    BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: screen.viewModel.dishesLoading; running: visible }
                    Label { visible: screen.viewModel.dishesFailed; text: "Error"; color: "#EF4444" }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        visible: !screen.viewModel.dishesLoading && !screen.viewModel.dishesFailed && screen.viewModel.dishes.length === 0
                        text: "No sales data available"
                        color: screen.shades.secondaryText
                    }
                    Repeater {
                        model: screen.viewModel.dishes
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle {
                                implicitWidth: 32
                                implicitHeight: 32
                                radius: 6
                                color: Qt.alpha(AppColors.primary, 0.15)
                                Label { anchors.centerIn: parent; text: "#" + modelData.rank; color: AppColors.primary; font.bold: true }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: screen.shades.text
                                }
                                Label {
                                    text: modelData.quantity + " units sold"
                                    font.pixelSize: 12
                                    color: screen.shades.secondaryText
                                }
                            }
                            Label { text: modelData.revenueText; font.bold: true; color: screen.shades.text }
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
            }

            DashboardWastageChart {
                visible: screen.viewModel.showsWastage
                Layout.fillWidth: true
                page: screen.viewModel
                shades: screen.shades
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
