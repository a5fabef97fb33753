import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.reports

// "/reports/peak-hours": the orders of a period over the 24 hours, each hour's bar against the
// busiest hour's.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property PeakHoursScreenModel viewModel: PeakHoursScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: screen.shows
        title: "Peak Hours"
        page: screen.viewModel
        shades: screen.shades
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
        objectName: "peakHoursError"
        anchors.fill: parent
        visible: screen.shows && !screen.viewModel.loading && screen.viewModel.status === ScreenModel.Failed
        message: screen.viewModel.errorText
        retry: function() { screen.viewModel.load() }
    }
    Button {
        objectName: "peakHoursLoad"
        anchors.centerIn: parent
        visible: screen.shows && !screen.viewModel.loading && !screen.viewModel.loaded
                 && screen.viewModel.status !== ScreenModel.Failed
        highlighted: true
        text: "Analyze Peak Hours"
        onClicked: screen.viewModel.load()
    }

    Flickable {
        objectName: "peakHoursRows"
        anchors.fill: parent
        visible: screen.shows && !screen.viewModel.loading && screen.viewModel.loaded
                 && screen.viewModel.status !== ScreenModel.Failed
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
