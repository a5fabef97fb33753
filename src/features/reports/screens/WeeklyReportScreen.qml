import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.reports

// "/reports/weekly": this week's revenue in all, day by day and by payment mode.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property WeeklyReportScreenModel viewModel: WeeklyReportScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ReportPageBar {
        visible: states.shows
        title: "Weekly Revenue"
        page: screen.viewModel
        shades: screen.shades
        ranged: false
    }

    ReportPageStates {
        id: states
        page: screen.viewModel
        name: "weeklyReport"
        loadText: "Load Report"
    }

    Flickable {
        objectName: "weeklyReportContent"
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
            spacing: 6
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 96
                radius: 12
                color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15)
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: "Week Total"; color: screen.shades.text }
                    Label {
                        objectName: "weeklyReportTotal"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: screen.viewModel.weekTotalText
                        font.pixelSize: 28
                        font.bold: true
                        color: screen.shades.text
                    }
                }
            }
            Label {
                Layout.topMargin: 12
                text: "Daily Breakdown"
                font.bold: true
                font.pixelSize: 16
                color: screen.shades.text
            }
            Repeater {
                model: screen.viewModel.days
                delegate: ReportCard {
                    required property var modelData
                    Layout.fillWidth: true
                    shades: screen.shades
                    leadingIcon: "calendar_today"
                    title: modelData.day
                    value: modelData.amountText
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; implicitHeight: 1; color: screen.shades.divider }
            Label {
                visible: screen.viewModel.methods.length > 0
                Layout.topMargin: 8
                text: "Payment Modes"
                font.bold: true
                font.pixelSize: 16
                color: screen.shades.text
            }
            Repeater {
                model: screen.viewModel.methods
                delegate: ReportCard {
                    required property var modelData
                    Layout.fillWidth: true
                    shades: screen.shades
                    leadingIcon: modelData.icon
                    title: modelData.label
                    value: modelData.amountText
                }
            }
        }
    }
}
