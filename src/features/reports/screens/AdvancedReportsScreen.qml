import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.reports

// "/reports": the overview of a period: revenue per day, best sellers, payment methods, order
// types, orders per hour and waiters, with the period picked from the action row.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property AdvancedReportsScreenModel viewModel: AdvancedReportsScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView

    background: Rectangle { color: screen.shades.scaffold }

    // The hub's tabs built so far: its overview, then the report pages it holds.
    readonly property var tabs: [
        { label: "Overview", page: "" },
        { label: "Peak Hours", page: "PeakHoursScreen.qml" },
        { label: "Item Sales", page: "ItemSalesScreen.qml" }
    ]
    readonly property bool onOverview: tabBar.currentIndex === 0

    header: ColumnLayout {
        visible: screen.shows
        spacing: 0
        RowLayout {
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
        TabBar {
            id: tabBar
            objectName: "reportsTabs"
            Layout.fillWidth: true
            Repeater {
                model: screen.tabs
                delegate: TabButton {
                    required property var modelData
                    required property int index
                    objectName: "reportsTab" + index
                    text: modelData.label
                    width: implicitWidth
                }
            }
        }
    }

    // A report tab is made afresh each time it is chosen, so it opens as its page does.
    Loader {
        objectName: "reportsTabPage"
        anchors.fill: parent
        active: screen.shows && !screen.onOverview
        source: active ? screen.tabs[tabBar.currentIndex].page : ""
    }

    DateRangePicker { id: rangePicker }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.onOverview && screen.viewModel.loading)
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
        visible: screen.shows && screen.onOverview && !screen.viewModel.loading
                 && screen.viewModel.status === ScreenModel.Failed
        message: screen.viewModel.errorText
        retry: function() { screen.viewModel.load() }
    }

    component Section: Rectangle {
        id: section
        property string title
        property var rows: []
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
            Label { text: section.title; font.bold: true; font.pixelSize: 15; color: screen.shades.text }
            Label {
                visible: section.rows.length === 0
                text: "No data for this period"
                color: screen.shades.secondaryText
            }
            Repeater {
                model: section.rows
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
                    Label { text: modelData.value; textFormat: Text.PlainText; color: screen.shades.text }
                }
            }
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
            spacing: 4
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: figure.title; color: screen.shades.secondaryText }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: figure.value
                font.pixelSize: 20
                font.bold: true
                color: screen.shades.text
            }
        }
    }

    Flickable {
        objectName: "reportsOverview"
        anchors.fill: parent
        visible: screen.shows && screen.onOverview && screen.viewModel.loaded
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
                Figure { objectName: "reportsRevenue"; title: "Revenue"; value: screen.viewModel.totalRevenueText }
                Figure { title: "Bills"; value: screen.viewModel.billCountText }
                Figure { title: "Orders"; value: screen.viewModel.orderCountText }
            }
            Section { title: "Daily Revenue"; rows: screen.viewModel.dailyRevenue }
            Section { title: "Top Products"; rows: screen.viewModel.topProducts }
            Section { title: "Payment Methods"; rows: screen.viewModel.paymentMethods }
            Section { title: "Order Types"; rows: screen.viewModel.orderTypes }
            Section { title: "Hourly Orders"; rows: screen.viewModel.hourlyOrders }
            Section { title: "Waiter Performance"; rows: screen.viewModel.waiters }
        }
    }
}
