import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.reports

// "/reports/item-sales": the best sellers of a period ranked by revenue or by quantity.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property ItemSalesScreenModel viewModel: ItemSalesScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView
    readonly property bool settled: shows && !viewModel.loading && viewModel.status !== ScreenModel.Failed

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: screen.shows
        title: "Item Sales"
        page: screen.viewModel
        shades: screen.shades
        Button {
            objectName: "itemSalesSort"
            visible: screen.viewModel.loaded
            flat: true
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "sort"; size: 18; color: screen.shades.text }
                Label { text: screen.viewModel.sortText; color: screen.shades.text }
            }
            onClicked: screen.viewModel.toggleSort()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.viewModel.loading)
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        message: screen.viewModel.deniedText
    }
    ErrorState {
        objectName: "itemSalesError"
        anchors.fill: parent
        visible: screen.shows && !screen.viewModel.loading && screen.viewModel.status === ScreenModel.Failed
        message: screen.viewModel.errorText
        retry: function() { screen.viewModel.load() }
    }
    Button {
        objectName: "itemSalesLoad"
        anchors.centerIn: parent
        visible: screen.settled && !screen.viewModel.loaded
        highlighted: true
        text: "Load Sales Data"
        onClicked: screen.viewModel.load()
    }
    Label {
        anchors.centerIn: parent
        visible: screen.settled && screen.viewModel.loaded && screen.viewModel.rows.length === 0
        text: "No sales data"
        color: screen.shades.secondaryText
    }

    ListView {
        objectName: "itemSalesList"
        anchors.fill: parent
        anchors.margins: 16
        visible: screen.settled && screen.viewModel.loaded && screen.viewModel.rows.length > 0
        spacing: 6
        clip: true
        model: screen.viewModel.rows
        delegate: Rectangle {
            required property var modelData
            width: ListView.view.width
            implicitHeight: 56
            radius: 12
            color: screen.shades.card
            border.color: screen.shades.divider
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Rectangle {
                    implicitWidth: 32
                    implicitHeight: 32
                    radius: 16
                    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15)
                    Label { anchors.centerIn: parent; text: modelData.rank; color: AppColors.primary; font.bold: true }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.bold: true
                        color: screen.shades.text
                    }
                    Label { text: modelData.quantityText; color: screen.shades.secondaryText }
                }
                Label { text: modelData.revenueText; font.bold: true; color: screen.shades.text }
            }
        }
    }
}
