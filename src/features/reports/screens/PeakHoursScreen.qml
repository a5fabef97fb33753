import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.reports

// "/reports/peak-hours": the orders of a period over the 24 hours, each hour's bar against the
// busiest hour's.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property PeakHoursScreenModel viewModel: PeakHoursScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: states.shows
        title: "Peak Hours"
        page: screen.viewModel
        shades: screen.shades
    }

    ReportPageStates {
        id: states
        page: screen.viewModel
        name: "peakHours"
        loadText: "Analyze Peak Hours"
    }

    Flickable {
        objectName: "peakHoursRows"
        anchors.fill: parent
        visible: states.showsResult
        contentHeight: rows.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: rows
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 6
            Label { text: "Orders by Hour"; font.bold: true; font.pixelSize: 16; color: screen.shades.text }
            HourBarsChart {
                objectName: "peakHoursChart"
                Layout.fillWidth: true
                Layout.preferredHeight: 240
                categories: screen.viewModel.hourLabels
                sets: screen.viewModel.bandSets
                shades: screen.shades
            }
            Repeater {
                model: screen.viewModel.hourRows
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    Label { text: modelData.hour; Layout.preferredWidth: 48; color: screen.shades.text }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 20
                        radius: 4
                        color: "#E5E7EB"
                        Rectangle {
                            width: parent.width * modelData.ratio
                            height: parent.height
                            radius: 4
                            color: modelData.colour
                        }
                    }
                    Label {
                        Layout.preferredWidth: 40
                        horizontalAlignment: Text.AlignRight
                        text: modelData.count
                        font.bold: modelData.bold
                        color: screen.shades.text
                    }
                }
            }
        }
    }
}
