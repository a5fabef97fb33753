import QtQuick
import QtCharts
import core.design

// Orders hour by hour as stacked bars, one set per colour band, so each hour's bar keeps the
// colour of how busy it was against the busiest hour.
ChartView {
    id: chart

    // The hours' labels, and the four band sets {colour, values} in the same order.
    required property var categories
    required property var sets
    required property ShellPalette shades
    readonly property real busiest: {
        let top = 1
        for (let hour = 0; hour < chart.categories.length; ++hour) {
            let sum = 0
            for (const set of chart.sets)
                sum += set.values[hour] || 0
            top = Math.max(top, sum)
        }
        return top
    }

    function bandColour(band) { return band < chart.sets.length ? chart.sets[band].colour : "transparent" }
    function bandValues(band) { return band < chart.sets.length ? chart.sets[band].values : [] }

    implicitHeight: 240
    antialiasing: true
    legend.visible: false
    backgroundColor: "transparent"
    plotAreaColor: "transparent"

    StackedBarSeries {
        objectName: "hourBarsSeries"
        barWidth: 0.7
        axisX: BarCategoryAxis {
            categories: chart.categories
            gridVisible: false
            labelsColor: chart.shades.secondaryText
            labelsFont.pixelSize: 9
        }
        axisY: ValueAxis {
            min: 0
            max: chart.busiest
            tickCount: 3
            labelFormat: "%d"
            labelsColor: chart.shades.secondaryText
        }
        BarSet { color: chart.bandColour(0); borderColor: color; values: chart.bandValues(0) }
        BarSet { color: chart.bandColour(1); borderColor: color; values: chart.bandValues(1) }
        BarSet { color: chart.bandColour(2); borderColor: color; values: chart.bandValues(2) }
        BarSet { color: chart.bandColour(3); borderColor: color; values: chart.bandValues(3) }
    }
}
