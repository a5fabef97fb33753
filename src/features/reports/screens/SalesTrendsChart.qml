import QtQuick
import QtCharts
import core.design

// The last seven days' sales as bars on one base line, the oldest on the left: each bar its
// day's total on a scale to 1.2 times the best day (100 when none sold), a 4-high stub for a
// day without sales, the weekday under it.
ChartView {
    id: chart

    required property var days
    required property real scale
    required property ShellPalette shades

    implicitHeight: 200
    antialiasing: true
    legend.visible: false
    backgroundColor: "transparent"
    plotAreaColor: "transparent"

    BarSeries {
        objectName: "salesTrendsSeries"
        barWidth: 0.5
        axisX: BarCategoryAxis {
            categories: chart.days.map(day => day.weekday)
            gridVisible: false
            lineVisible: false
            labelsColor: chart.shades.secondaryText
        }
        axisY: ValueAxis {
            min: 0
            max: chart.scale
            visible: false
        }
        BarSet {
            label: "Sales"
            color: AppColors.primary
            borderColor: AppColors.primary
            values: chart.days.map(day => day.stub ? chart.scale * 4 / Math.max(1, chart.plotArea.height) : day.total)
        }
    }
}
