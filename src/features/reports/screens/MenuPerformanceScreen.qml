import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.reports

// "/reports/menu-performance": a period's ten best sellers and, beyond ten products, the ten
// slowest of its top twenty.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property MenuPerformanceScreenModel viewModel: MenuPerformanceScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: states.shows
        title: "Menu Performance"
        page: screen.viewModel
        shades: screen.shades
    }

    ReportPageStates {
        id: states
        page: screen.viewModel
        name: "menuPerformance"
        loadText: "Analyze"
    }
    Label {
        anchors.centerIn: parent
        visible: states.showsResult && screen.viewModel.empty
        text: "No data for this period"
        color: screen.shades.secondaryText
    }

    Flickable {
        objectName: "menuPerformanceList"
        anchors.fill: parent
        visible: states.showsResult && !screen.viewModel.empty
        contentHeight: lists.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: lists
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 6
            Label { text: "Top Sellers"; font.bold: true; font.pixelSize: 16; color: screen.shades.text }
            Repeater {
                model: screen.viewModel.topSellers
                delegate: ReportCard {
                    required property var modelData
                    Layout.fillWidth: true
                    shades: screen.shades
                    title: modelData.name
                    subtitle: modelData.line
                    value: modelData.revenueText
                }
            }
            Label {
                objectName: "menuPerformanceSlowMovers"
                visible: screen.viewModel.slowMovers.length > 0
                Layout.topMargin: 12
                text: "Slow Movers"
                font.bold: true
                font.pixelSize: 16
                color: screen.shades.text
            }
            Repeater {
                model: screen.viewModel.slowMovers
                delegate: ReportCard {
                    required property var modelData
                    Layout.fillWidth: true
                    shades: screen.shades
                    title: modelData.name
                    subtitle: modelData.line
                    trailingIcon: "trending_down"
                    trailingColor: "#EF4444"
                }
            }
        }
    }
}
