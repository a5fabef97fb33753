import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import features.reports

// The dashboard's last section: the period's estimated wastage loss by reason, and the
// ingredients that lost the most; side by side from 600 wide, one above the other below.
GridLayout {
    id: section

    required property DashboardWebScreenModel page
    required property ShellPalette shades
    readonly property bool wide: width >= 600
    readonly property string emptyText: "No wastage recorded for this period."

    columns: wide ? 2 : 1
    columnSpacing: 24
    rowSpacing: 16

    component WastageCard: Rectangle {
        id: wastageCard
        property string title
        property string subtitle
        property string failure
        default property alias content: body.data
        Layout.fillWidth: true
        Layout.preferredHeight: 400
        radius: 12
        color: section.shades.card
        border.color: section.shades.divider
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 0
            Label { text: wastageCard.title; font.bold: true; font.pixelSize: 18; color: section.shades.text }
            Label { Layout.topMargin: 4; text: wastageCard.subtitle; font.pixelSize: 12; color: section.shades.secondaryText }
            BusyIndicator {
                Layout.topMargin: 16
                Layout.alignment: Qt.AlignHCenter
                visible: section.page.wastageLoading
                running: visible
            }
            Label {
                Layout.topMargin: 16
                Layout.fillWidth: true
                visible: section.page.wastageError !== ""
                text: wastageCard.failure + section.page.wastageError
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Material.color(Material.Red)
            }
            Label {
                Layout.topMargin: 16
                visible: !section.page.wastageLoading && section.page.wastageError === "" && section.page.wastageCount === 0
                text: section.emptyText
                color: section.shades.secondaryText
            }
            Flickable {
                Layout.topMargin: 16
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !section.page.wastageLoading && section.page.wastageError === "" && section.page.wastageCount > 0
                contentHeight: body.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ColumnLayout { id: body; width: parent.width; spacing: 10 }
            }
        }
    }

    WastageCard {
        objectName: "dashboard-wastage-overview"
        Layout.preferredWidth: 65
        title: "Wastage Overview"
        subtitle: "Estimated loss by reason for the selected period"
        failure: "Could not load wastage: "
        Flow {
            Layout.fillWidth: true
            spacing: 12
            Label { text: "Estimated loss: " + section.page.wastageTotalText; font.pixelSize: 18; font.bold: true; color: section.shades.text }
            Label { text: section.page.wastageCount + " wastage entries"; color: section.shades.secondaryText }
        }
        Repeater {
            model: section.page.wastageReasons
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: modelData.label; color: section.shades.text }
                    Label { text: modelData.valueText; color: section.shades.text }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 14
                    radius: 7
                    color: "#E5E7EB"
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: modelData.label + " estimated loss " + modelData.valueText
                    Rectangle {
                        width: parent.width * modelData.ratio
                        height: parent.height
                        radius: 7
                        color: Material.color(Material.Red)
                    }
                }
            }
        }
    }

    WastageCard {
        objectName: "dashboard-highest-wastage"
        Layout.preferredWidth: 35
        title: "Highest Wastage"
        subtitle: "Top ingredients by estimated loss"
        failure: "Could not load highest wastage: "
        Repeater {
            model: section.page.wastageIngredients
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    implicitWidth: 32
                    implicitHeight: 32
                    radius: 6
                    color: "#FEE2E2"
                    Label { anchors.centerIn: parent; text: "#" + modelData.rank; color: "#B91C1C"; font.bold: true }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.weight: Font.Medium
                        color: section.shades.text
                        ToolTip.visible: nameArea.containsMouse
                        ToolTip.text: modelData.name
                        MouseArea { id: nameArea; anchors.fill: parent; hoverEnabled: true }
                    }
                    Label { text: modelData.entriesText; font.pixelSize: 12; color: section.shades.secondaryText }
                }
                Label { text: modelData.costText; font.bold: true; color: section.shades.text }
            }
        }
    }
}
