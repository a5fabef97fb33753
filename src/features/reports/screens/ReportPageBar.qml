import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets
import features.reports

// A report page's title bar: its title, its own actions and, on a page of a picked period, the
// date-range button that picks it.
RowLayout {
    id: bar

    required property string title
    required property ReportPageModel page
    required property ShellPalette shades
    property bool ranged: true
    default property alias actions: extra.data

    spacing: 8

    DateRangePicker { id: rangePicker }

    Label {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        text: bar.title
        font.pixelSize: 20
        font.bold: true
        padding: 12
        color: bar.shades.text
    }
    RowLayout { id: extra; spacing: 4 }
    ToolButton {
        objectName: "reportRangeButton"
        visible: bar.ranged
        Layout.rightMargin: 8
        contentItem: AppIcon { name: "date_range"; size: 22; color: bar.shades.text }
        ToolTip.visible: hovered
        ToolTip.text: "Change date range"
        onClicked: rangePicker.showCustomDateRangePicker(new Date(2023, 0, 1),
            { start: bar.page.periodStart, end: bar.page.periodEnd }, new Date(),
            function(range) { if (range) bar.page.setRange(range.start, range.end) })
    }
}
