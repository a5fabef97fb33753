import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.tables

// One table of the grid: its name, seats and status on its status colour. A tap starts the
// work at the table; a long press, for users who may change tables, asks for the sheet.
ItemDelegate {
    id: card

    required property var table
    required property TablesScreenModel viewModel
    property bool dense: false
    property ShellPalette shades: ShellPalette {}
    readonly property color statusColor: viewModel.statusColor(table.status)

    signal optionsRequested()

    padding: dense ? 6 : 12
    topInset: dense ? 0 : 4
    bottomInset: dense ? 0 : 4
    leftInset: dense ? 0 : 4
    rightInset: dense ? 0 : 4
    onClicked: viewModel.tapTable(table.id)
    onPressAndHold: if (viewModel.canUpdate) card.optionsRequested()

    background: Rectangle {
        radius: 12
        color: Qt.tint(card.shades.card, Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.08))
        border.width: 2
        border.color: card.statusColor
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: card.pressed ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        Item { Layout.fillHeight: true }
        Label {
            objectName: "tableName"
            Layout.fillWidth: true
            text: card.table.displayName
            textFormat: Text.PlainText
            font.pixelSize: AppTypography.scaled(card.dense ? 15 : 18)
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: card.shades.text
        }
        RowLayout {
            Layout.topMargin: 4
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            Layout.maximumWidth: card.availableWidth
            spacing: 4
            AppIcon { name: "people"; size: 14; color: card.shades.secondaryText }
            Label {
                text: card.table.capacity
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                color: card.shades.secondaryText
            }
        }
        Rectangle {
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: card.availableWidth
            implicitWidth: pill.implicitWidth + 16
            implicitHeight: pill.implicitHeight + 6
            radius: 8
            color: Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.15)
            Label {
                id: pill
                objectName: "tableStatus"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 8)
                text: card.viewModel.statusLabel(card.table.status)
                font.pixelSize: AppTypography.scaled(12)
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                horizontalAlignment: Text.AlignHCenter
                color: card.statusColor
            }
        }
        Item { Layout.fillHeight: true }
    }
}
