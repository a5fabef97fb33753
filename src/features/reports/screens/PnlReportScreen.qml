import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.reports

// "/reports/pnl": the revenue of the month picked with the title bar's arrows, in all and day
// by day.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property PnlReportScreenModel viewModel: PnlReportScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: states.shows
        title: "Monthly P&L"
        page: screen.viewModel
        shades: screen.shades
        ranged: false
        ToolButton {
            objectName: "pnlPreviousMonth"
            contentItem: AppIcon { name: "chevron_left"; size: 22; color: screen.shades.text }
            onClicked: screen.viewModel.previousMonth()
        }
        Label {
            objectName: "pnlMonth"
            text: screen.viewModel.monthText
            font.bold: true
            color: screen.shades.text
        }
        ToolButton {
            objectName: "pnlNextMonth"
            Layout.rightMargin: 8
            contentItem: AppIcon { name: "chevron_right"; size: 22; color: screen.shades.text }
            onClicked: screen.viewModel.nextMonth()
        }
    }

    ReportPageStates {
        id: states
        page: screen.viewModel
        name: "pnl"
        loadText: "Generate P&L"
    }

    component PnlRow: RowLayout {
        id: pnlRow
        property string label
        property string amount
        property bool emphasised: false
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: pnlRow.label
            font.pixelSize: pnlRow.emphasised ? 20 : 14
            font.bold: pnlRow.emphasised
            color: pnlRow.emphasised ? "#22C55E" : screen.shades.text
        }
        Label {
            text: pnlRow.amount
            font.pixelSize: pnlRow.emphasised ? 20 : 14
            font.bold: pnlRow.emphasised
            color: pnlRow.emphasised ? "#22C55E" : screen.shades.text
        }
    }

    Flickable {
        objectName: "pnlContent"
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
            PnlRow { label: "Total Revenue"; amount: screen.viewModel.totalText; emphasised: true }
            Label {
                Layout.topMargin: 12
                text: "Daily Breakdown"
                font.bold: true
                font.pixelSize: 16
                color: screen.shades.text
            }
            Repeater {
                model: screen.viewModel.days
                delegate: PnlRow {
                    required property var modelData
                    label: modelData.label
                    amount: modelData.amountText
                }
            }
        }
    }
}
