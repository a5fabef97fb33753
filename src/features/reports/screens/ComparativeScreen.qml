import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.reports

// "/reports/comparative": this week against last week: revenue, orders and each weekday.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property ComparativeScreenModel viewModel: ComparativeScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property color rise: "#22C55E"
    readonly property color fall: "#EF4444"

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: states.shows
        title: "Week Comparison"
        page: screen.viewModel
        shades: screen.shades
        ranged: false
    }

    ReportPageStates {
        id: states
        page: screen.viewModel
        name: "comparative"
        loadText: "Compare Weeks"
    }

    component ComparisonCard: Rectangle {
        id: comparison
        property var figures: ({})
        readonly property color tone: comparison.figures.up ? screen.rise : screen.fall
        Layout.fillWidth: true
        implicitHeight: cardBody.implicitHeight + 24
        radius: 12
        color: screen.shades.card
        border.color: screen.shades.divider
        ColumnLayout {
            id: cardBody
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Label { text: comparison.figures.title ?? ""; font.bold: true; font.pixelSize: 15; color: screen.shades.text }
            RowLayout {
                Layout.fillWidth: true
                Column {
                    Layout.fillWidth: true
                    Label { text: "Last Week"; color: screen.shades.secondaryText }
                    Label { text: comparison.figures.lastText ?? ""; font.pixelSize: 20; color: screen.shades.text }
                }
                AppIcon {
                    name: comparison.figures.up ? "trending_up" : "trending_down"
                    size: 32
                    color: comparison.tone
                }
                Column {
                    Layout.fillWidth: true
                    Label { anchors.right: parent.right; text: "This Week"; color: screen.shades.secondaryText }
                    Label {
                        anchors.right: parent.right
                        text: comparison.figures.thisText ?? ""
                        font.pixelSize: 20
                        font.bold: true
                        color: screen.shades.text
                    }
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: comparison.figures.changeText ?? ""
                font.bold: true
                color: comparison.tone
            }
        }
    }

    Flickable {
        objectName: "comparativeContent"
        anchors.fill: parent
        visible: states.showsResult
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            ComparisonCard { figures: screen.viewModel.revenue }
            ComparisonCard { figures: screen.viewModel.orders }
            Label {
                Layout.topMargin: 8
                text: "Revenue by Day"
                font.bold: true
                font.pixelSize: 16
                color: screen.shades.text
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.preferredWidth: 48 }
                Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: "Last Week"; color: screen.shades.secondaryText }
                Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: "This Week"; color: screen.shades.secondaryText }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
            Repeater {
                model: screen.viewModel.dayRows
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Label { Layout.preferredWidth: 48; text: modelData.weekday; color: screen.shades.text }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.lastText
                        color: screen.shades.text
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.thisText
                        font.bold: true
                        color: modelData.up ? screen.rise : screen.fall
                    }
                }
            }
        }
    }
}
