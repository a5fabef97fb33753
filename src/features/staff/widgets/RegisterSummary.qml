import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// The register page's head card: the staff name, the date and the six figures (RegisterLine
// values, ready-made texts). At phone widths a header over tiles, two to a row when the widest
// value fits half the card; wider, a row of labels over a row of values.
AppCard {
    id: summary

    property string staffName: ""
    property string date: ""
    property var lines: []
    property var editAction: null
    readonly property bool phone: ResponsiveHelper.isMobile(width)
    readonly property bool editable: typeof editAction === "function"
    readonly property real widestValue: {
        let widest = 0
        for (let i = 0; i < lines.length; ++i)
            widest = Math.max(widest, meter.advanceWidth(lines[i].value))
        return widest
    }
    // One of the wide layout's eight equal columns.
    readonly property real cell: Math.max(0, availableWidth - (editable ? 56 : 0) - 7 * 8) / 8
    readonly property bool paired: width >= 300 && widestValue <= availableWidth / 2 - 16

    padding: 16

    FontMetrics { id: meter; font.weight: Font.DemiBold; font.family: summary.font.family }

    // One content item, so that the card takes its height.
    ColumnLayout {
        width: parent.width
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            visible: summary.phone

            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "Staff name"; font.pixelSize: 12; opacity: 0.7 }
                    Label { text: summary.staffName; textFormat: Text.PlainText; font.weight: Font.DemiBold }
                    Label { text: summary.date; font.pixelSize: 12; opacity: 0.7 }
                }
                ToolButton {
                    id: phoneEdit
                    visible: summary.editable
                    contentItem: AppIcon { name: "edit"; size: 18 }
                    PlainToolTip { visible: phoneEdit.hovered; text: "Edit register balances" }
                    onClicked: summary.editAction()
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: summary.Material.dividerColor }
            Flow {
                Layout.fillWidth: true
                spacing: 16
                Repeater {
                    model: summary.lines
                    delegate: ColumnLayout {
                        required property var modelData
                        width: summary.paired ? (summary.availableWidth - 16) / 2 : summary.availableWidth
                        spacing: 2
                        Label { text: modelData.label; font.pixelSize: 12; opacity: 0.7 }
                        Label { text: modelData.value; font.weight: Font.DemiBold }
                    }
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            visible: !summary.phone
            columns: 8 + (summary.editable ? 1 : 0)
            rowSpacing: 6
            columnSpacing: 8

            Repeater {
                model: ["Staff name", "Date"]
                delegate: Label {
                    required property string modelData
                    Layout.preferredWidth: summary.cell
                    text: modelData
                    font.pixelSize: 12
                    opacity: 0.7
                    wrapMode: Text.Wrap
                }
            }
            Repeater {
                model: summary.lines
                delegate: Label {
                    required property var modelData
                    Layout.preferredWidth: summary.cell
                    text: modelData.label
                    font.pixelSize: 12
                    opacity: 0.7
                    wrapMode: Text.Wrap
                }
            }
            Item { visible: summary.editable; Layout.preferredWidth: 48; Layout.rowSpan: 2
                ToolButton {
                    id: wideEdit
                    anchors.centerIn: parent
                    contentItem: AppIcon { name: "edit"; size: 18 }
                    PlainToolTip { visible: wideEdit.hovered; text: "Edit register balances" }
                    onClicked: summary.editAction()
                }
            }
            Label { Layout.preferredWidth: summary.cell; text: summary.staffName; textFormat: Text.PlainText; elide: Text.ElideRight }
            Label { Layout.preferredWidth: summary.cell; text: summary.date }
            Repeater {
                model: summary.lines
                delegate: Label {
                    required property var modelData
                    objectName: "summaryValue"
                    Layout.preferredWidth: summary.cell
                    text: modelData.value
                    font.weight: modelData.label === "Total counter balance" ? Font.DemiBold : Font.Normal
                }
            }
        }
    }
}
