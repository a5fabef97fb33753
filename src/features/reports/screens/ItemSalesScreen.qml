import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.reports

// "/reports/item-sales": the best sellers of a period ranked by revenue or by quantity.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property ItemSalesScreenModel viewModel: ItemSalesScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: states.shows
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

    ReportPageStates {
        id: states
        page: screen.viewModel
        name: "itemSales"
        loadText: "Load Sales Data"
    }
    Label {
        anchors.centerIn: parent
        visible: states.showsResult && screen.viewModel.rows.length === 0
        text: "No sales data"
        color: screen.shades.secondaryText
    }

    ListView {
        objectName: "itemSalesList"
        anchors.fill: parent
        anchors.margins: 16
        visible: states.showsResult && screen.viewModel.rows.length > 0
        spacing: 6
        clip: true
        model: screen.viewModel.rows
        delegate: ReportCard {
            required property var modelData
            width: ListView.view.width
            shades: screen.shades
            badge: String(modelData.rank)
            title: modelData.name
            subtitle: modelData.quantityText
            value: modelData.revenueText
        }
    }
}
