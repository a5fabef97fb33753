import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// "/gst-export": the GST figures of one month, its HSN breakdown and the filing CSV. On its
// own page under the title "GST Report"; embedded in the reports without a title bar.
Page {
    id: screen

    property bool embedded: false

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property GstExportScreenModel viewModel: GstExportScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: Label {
        objectName: "gstTitle"
        visible: !screen.embedded
        height: visible ? implicitHeight : 0
        text: "GST Report"
        font.pixelSize: 20
        font.bold: true
        padding: 16
        color: screen.shades.text
    }

    component AmountRow: RowLayout {
        property string label
        property string amount
        property bool bold: false
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: parent.label
            font.bold: parent.bold
            font.pixelSize: parent.bold ? 16 : 14
            color: screen.shades.text
        }
        Label {
            text: parent.amount
            textFormat: Text.PlainText
            font.bold: parent.bold
            font.pixelSize: parent.bold ? 16 : 14
            color: screen.shades.text
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            ItemDelegate {
                objectName: "monthCard"
                Layout.fillWidth: true
                background: Rectangle { radius: 12; color: screen.shades.card; border.color: screen.shades.divider }
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "calendar_month"; size: 22; color: AppColors.primary }
                    Label {
                        objectName: "monthText"
                        Layout.fillWidth: true
                        text: screen.viewModel.monthText
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: screen.shades.text
                    }
                    AppIcon { name: "arrow_drop_down"; size: 22; color: screen.shades.secondaryText }
                }
                onClicked: monthPicker.showDatePicker(screen.viewModel.firstDay, screen.viewModel.selectedMonth,
                                                      screen.viewModel.lastDay,
                                                      day => { if (day) screen.viewModel.pickMonth(day) })
            }

            Button {
                objectName: "generateButton"
                Layout.fillWidth: true
                highlighted: true
                enabled: !screen.viewModel.generating
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        visible: screen.viewModel.generating
                        running: visible
                        implicitWidth: 20
                        implicitHeight: 20
                    }
                    AppIcon { visible: !screen.viewModel.generating; name: "calculate"; size: 20; color: "white" }
                    Label { text: "Generate GST Summary"; color: "white"; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true }
                }
                onClicked: screen.viewModel.generate()
            }

            Label {
                objectName: "readError"
                Layout.fillWidth: true
                visible: screen.viewModel.readError.length > 0
                text: screen.viewModel.readError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#D32F2F"
            }

            Label {
                visible: screen.viewModel.hasSummary
                text: "GST Summary"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
            AppCard {
                objectName: "summaryCard"
                padding: 0
                Layout.fillWidth: true
                visible: screen.viewModel.hasSummary
                implicitHeight: summary.implicitHeight + 32
                ColumnLayout {
                    id: summary
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    AmountRow { label: "Taxable Amount"; amount: screen.viewModel.taxableText }
                    AmountRow { label: "CGST"; amount: screen.viewModel.cgstText }
                    AmountRow { label: "SGST"; amount: screen.viewModel.sgstText }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                    AmountRow { label: "Total Tax"; amount: screen.viewModel.totalTaxText; bold: true }
                    AmountRow { label: "Total Revenue"; amount: screen.viewModel.totalRevenueText; bold: true }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: screen.viewModel.hsnRows.length > 0
                Label {
                    Layout.fillWidth: true
                    text: "HSN Breakdown"
                    font.pixelSize: 18
                    font.bold: true
                    color: screen.shades.text
                }
                Button {
                    objectName: "exportCsvButton"
                    flat: true
                    enabled: !screen.viewModel.exporting
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon { name: "download"; size: 20; color: AppColors.primary }
                        Label { text: "Export CSV"; color: AppColors.primary; font.weight: Font.DemiBold }
                    }
                    onClicked: screen.viewModel.exportCsv()
                }
            }
            Flickable {
                objectName: "hsnTable"
                Layout.fillWidth: true
                visible: screen.viewModel.hsnRows.length > 0
                implicitHeight: table.implicitHeight
                contentWidth: Math.max(width, table.implicitWidth)
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                GridLayout {
                    id: table
                    width: Math.max(parent.width, implicitWidth)
                    columns: 4
                    columnSpacing: 24
                    rowSpacing: 8
                    Repeater {
                        model: ["HSN Code", "Taxable", "CGST", "SGST"]
                        Label {
                            required property string modelData
                            required property int index
                            Layout.fillWidth: index === 0
                            Layout.alignment: index === 0 ? Qt.AlignLeft : Qt.AlignRight
                            text: modelData
                            font.bold: true
                            color: screen.shades.text
                        }
                    }
                    Repeater {
                        model: screen.viewModel.hsnRows.length * 4
                        Label {
                            required property int index
                            readonly property var row: screen.viewModel.hsnRows[Math.floor(index / 4)]
                            readonly property int column: index % 4
                            Layout.fillWidth: column === 0
                            Layout.alignment: column === 0 ? Qt.AlignLeft : Qt.AlignRight
                            textFormat: Text.PlainText
                            text: column === 0 ? row.hsnCode : column === 1 ? row.taxable
                                                             : column === 2 ? row.cgst : row.sgst
                            color: screen.shades.text
                        }
                    }
                }
            }
        }
    }

    DatePicker { id: monthPicker }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
