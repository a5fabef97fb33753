import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.reports

// "/reports": the hub. Its overview is a period's revenue per day, best sellers, payment
// methods, order types, orders per hour and waiters, the period picked from the action row; its
// other tabs hold the report pages.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property AdvancedReportsScreenModel viewModel: AdvancedReportsScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView

    background: Rectangle { color: screen.shades.scaffold }

    // The tab shown; it falls back to the overview when its tab is gone (the GST right lost).
    property int currentTab: 0
    readonly property int shownTab: currentTab < viewModel.tabs.length ? currentTab : 0
    readonly property bool overviewShown: shownTab === 0
    readonly property int tabForm: viewModel.tabFormAt(screen.width)

    // The actions every tab shares: the tab's PDF and the overview's period.
    component ActionRow: RowLayout {
        spacing: 8
        ToolButton {
            objectName: "reportsExportPdf"
            contentItem: AppIcon { name: "picture_as_pdf"; size: 22; color: screen.shades.text }
            ToolTip.visible: hovered
            ToolTip.text: "Export PDF"
            onClicked: screen.viewModel.exportPdf(screen.shownTab)
        }
        Button {
            objectName: "reportsPeriodButton"
            flat: true
            Layout.rightMargin: 8
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "date_range"; size: 18; color: screen.shades.text }
                Label { text: screen.viewModel.periodText; font.pixelSize: 13; color: screen.shades.text }
            }
            onClicked: {
                const today = new Date()
                rangePicker.showCustomDateRangePicker(new Date(2020, 0, 1),
                    { start: screen.viewModel.periodStart, end: screen.viewModel.periodEnd }, today,
                    function(range) { if (range) screen.viewModel.setRange(range.start, range.end) })
            }
        }
    }

    component TabChip: Button {
        id: chip
        required property var modelData
        required property int index
        objectName: "reportsTab" + index
        flat: true
        checkable: false
        readonly property bool selected: screen.shownTab === chip.index
        leftPadding: 10
        rightPadding: 10
        background: Rectangle {
            radius: 16
            color: chip.selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15) : "transparent"
            border.color: chip.selected ? AppColors.primary : screen.shades.divider
        }
        contentItem: RowLayout {
            spacing: 6
            AppIcon { name: chip.modelData.icon; size: 16; color: chip.selected ? AppColors.primary : screen.shades.text }
            Label { text: chip.modelData.label; font.pixelSize: 12; color: chip.selected ? AppColors.primary : screen.shades.text }
        }
        onClicked: screen.currentTab = chip.index
    }

    component TabTile: ToolButton {
        id: tile
        required property var modelData
        required property int index
        objectName: "reportsTab" + index
        readonly property bool selected: screen.shownTab === tile.index
        implicitWidth: 44
        implicitHeight: 44
        ToolTip.visible: hovered
        ToolTip.text: tile.modelData.label
        background: Rectangle {
            radius: 8
            color: tile.selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15) : "transparent"
            border.color: tile.selected ? AppColors.primary : screen.shades.divider
        }
        contentItem: AppIcon { name: tile.modelData.icon; size: 20; color: tile.selected ? AppColors.primary : "#9E9E9E" }
        onClicked: screen.currentTab = tile.index
    }

    header: ColumnLayout {
        visible: screen.shows
        spacing: 0
        // On the desktop: the chips wrap and take the free width, the actions sit beside them.
        RowLayout {
            objectName: "reportPanelToolbar"
            visible: screen.tabForm === AdvancedReportsScreenModel.TabForm.toolbar
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 12
            Flow {
                Layout.fillWidth: true
                spacing: 4
                Repeater {
                    model: screen.tabForm === AdvancedReportsScreenModel.TabForm.toolbar ? screen.viewModel.tabs : []
                    delegate: TabChip {}
                }
            }
            ActionRow {}
        }
        RowLayout {
            visible: screen.tabForm !== AdvancedReportsScreenModel.TabForm.toolbar
            Layout.fillWidth: true
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                text: "Reports"
                font.pixelSize: 20
                font.bold: true
                padding: 12
                color: screen.shades.text
            }
            ActionRow {}
        }
        ListView {
            objectName: "reportsTabStrip"
            visible: screen.tabForm !== AdvancedReportsScreenModel.TabForm.toolbar
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            implicitHeight: 50
            orientation: ListView.Horizontal
            spacing: 4
            clip: true
            model: screen.tabForm === AdvancedReportsScreenModel.TabForm.toolbar ? [] : screen.viewModel.tabs
            delegate: screen.tabForm === AdvancedReportsScreenModel.TabForm.tiles ? tileDelegate : chipDelegate
        }
    }
    Component { id: chipDelegate; TabChip { anchors.verticalCenter: parent ? parent.verticalCenter : undefined } }
    Component { id: tileDelegate; TabTile { anchors.verticalCenter: parent ? parent.verticalCenter : undefined } }

    // A report tab is made afresh each time it is chosen, so it opens as its page does; the GST
    // export shows without its own title bar.
    Loader {
        id: tabPage
        objectName: "reportsTabPage"
        anchors.fill: parent
    }
    function showTab() {
        const tab = screen.viewModel.tabs[screen.shownTab]
        // Read from the tab itself: the bindings that follow it may not have run yet.
        if (!screen.shows || screen.shownTab === 0 || !tab)
            tabPage.source = ""
        else
            tabPage.setSource(Qt.resolvedUrl(tab.page), tab.key === "gstExport" ? { embedded: true } : {})
    }
    onShownTabChanged: showTab()
    onShowsChanged: showTab()

    DateRangePicker { id: rangePicker }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.overviewShown && screen.viewModel.loading)
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        message: screen.viewModel.deniedText
    }
    ErrorState {
        objectName: "reportsError"
        anchors.fill: parent
        visible: screen.shows && screen.overviewShown && !screen.viewModel.loading
                 && screen.viewModel.status === ScreenModel.Failed
        message: screen.viewModel.errorText
        retry: function() { screen.viewModel.load() }
    }

    component Card: Rectangle {
        id: card
        property string title
        default property alias content: body.data
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 24
        radius: 12
        color: screen.shades.card
        border.color: screen.shades.divider
        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6
            Label { text: card.title; font.bold: true; font.pixelSize: 15; color: screen.shades.text }
        }
    }

    component AmountRows: Repeater {
        delegate: RowLayout {
            required property var modelData
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: modelData.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: screen.shades.text
            }
            Label { text: modelData.value; font.bold: true; color: screen.shades.text }
        }
    }

    component Figure: Rectangle {
        id: figure
        property string title
        property string value
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 72
        radius: 12
        color: screen.shades.card
        border.color: screen.shades.divider
        Column {
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 4
            Label { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: figure.title; color: screen.shades.secondaryText }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: figure.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 20
                font.bold: true
                color: screen.shades.text
            }
        }
    }

    Button {
        objectName: "reportsLoad"
        anchors.centerIn: parent
        visible: screen.shows && screen.overviewShown && !screen.viewModel.loading && !screen.viewModel.loaded
                 && screen.viewModel.status !== ScreenModel.Failed
        highlighted: true
        text: "Load Analytics"
        onClicked: screen.viewModel.load()
    }

    Flickable {
        objectName: "reportsOverview"
        anchors.fill: parent
        visible: screen.shows && screen.overviewShown && !screen.viewModel.loading && screen.viewModel.loaded
                 && screen.viewModel.status !== ScreenModel.Failed
        contentHeight: overview.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: overview
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Figure { objectName: "reportsRevenue"; title: "Total Revenue"; value: screen.viewModel.totalRevenueText }
                Figure { title: "Total Orders"; value: screen.viewModel.orderCountText }
                Figure { title: "Top Seller"; value: screen.viewModel.topSellerText }
            }
            Card {
                title: "Daily Revenue"
                AmountRows { model: screen.viewModel.dailyRevenue }
            }
            Card {
                visible: screen.viewModel.topProducts.length > 0
                title: "Top Products"
                Repeater {
                    model: screen.viewModel.topProducts
                    delegate: ReportCard {
                        required property var modelData
                        Layout.fillWidth: true
                        shades: screen.shades
                        badge: String(modelData.rank)
                        title: modelData.name
                        subtitle: modelData.line
                        value: modelData.value
                    }
                }
            }
            Card {
                title: "Payment Methods"
                AmountRows { model: screen.viewModel.paymentMethods }
            }
            Card {
                title: "Order Types"
                Flow {
                    Layout.fillWidth: true
                    spacing: 16
                    Repeater {
                        model: screen.viewModel.orderTypes
                        delegate: Rectangle {
                            required property string modelData
                            implicitWidth: chipText.implicitWidth + 24
                            implicitHeight: 32
                            radius: 16
                            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
                            Label { id: chipText; anchors.centerIn: parent; text: modelData; color: screen.shades.text }
                        }
                    }
                }
            }
            Card {
                objectName: "reportsHourlyOrders"
                visible: screen.viewModel.hourlyOrders.length > 0
                title: "Hourly Orders"
                HourBarsChart {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    categories: screen.viewModel.hourlyLabels
                    sets: screen.viewModel.hourlyBandSets
                    shades: screen.shades
                }
                Repeater {
                    model: screen.viewModel.hourlyOrders
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 12
                        Label { Layout.preferredWidth: 48; text: modelData.label; color: screen.shades.text }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 12
                            radius: 6
                            color: "#E5E7EB"
                            Rectangle {
                                width: parent.width * modelData.ratio
                                height: parent.height
                                radius: 6
                                color: AppColors.primary
                            }
                        }
                        Label { Layout.preferredWidth: 32; horizontalAlignment: Text.AlignRight; text: modelData.count; color: screen.shades.text }
                    }
                }
            }
            Card {
                visible: screen.viewModel.waiters.length > 0
                title: "Waiter Performance"
                Repeater {
                    model: screen.viewModel.waiters
                    delegate: ReportCard {
                        required property var modelData
                        Layout.fillWidth: true
                        shades: screen.shades
                        title: modelData.name
                        subtitle: modelData.line
                        value: modelData.value
                    }
                }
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
