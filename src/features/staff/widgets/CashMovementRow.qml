import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// One cash movement: green for cash in, red for an expense. A card at phone widths, else one
// row in the table head's shares; the edit button only when an edit action is given.
Item {
    id: row

    // A MovementRow.
    property var movement: null
    property var editAction: null
    readonly property bool phone: ResponsiveHelper.isMobile(width)
    readonly property color tint: movement && movement.inflow ? "#16A34A" : "#DC2626"
    readonly property bool editable: typeof editAction === "function"
    // One share of the columns, as the header's.
    readonly property real unit: Math.max(0, width - 12 - 48 - 4 * 8) / 11

    implicitHeight: phone ? card.implicitHeight + 8 : 44

    AppCard {
        id: card
        visible: row.phone
        width: parent.width
        ColumnLayout {
            width: parent.width
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: row.movement ? row.movement.reason : ""; textFormat: Text.PlainText; font.weight: Font.Medium; wrapMode: Text.Wrap }
                ToolButton {
                    id: phoneEdit
                    visible: row.editable
                    contentItem: AppIcon { name: "edit"; size: 18 }
                    PlainToolTip { visible: phoneEdit.hovered; text: "Edit cash movement" }
                    onClicked: row.editAction()
                }
            }
            Label { text: row.movement ? row.movement.timeText : ""; font.pixelSize: 12; opacity: 0.7 }
            RowLayout {
                Label { text: row.movement ? row.movement.typeText : ""; color: row.tint }
                Item { Layout.fillWidth: true }
                Label { text: row.movement ? row.movement.amountText : ""; color: row.tint; font.weight: Font.DemiBold }
            }
        }
    }

    RowLayout {
        visible: !row.phone
        anchors.fill: parent
        anchors.leftMargin: 12
        spacing: 8
        Label { Layout.preferredWidth: row.unit * 3; text: row.movement ? row.movement.timeText : ""; elide: Text.ElideRight }
        Label { Layout.preferredWidth: row.unit * 4; text: row.movement ? row.movement.reason : ""; textFormat: Text.PlainText; elide: Text.ElideRight }
        Label { Layout.preferredWidth: row.unit * 2; text: row.movement ? row.movement.typeText : ""; color: row.tint; font.weight: Font.DemiBold }
        Label { objectName: "movementAmount"; Layout.preferredWidth: row.unit * 2; text: row.movement ? row.movement.amountText : ""; color: row.tint; font.weight: Font.DemiBold }
        Item {
            Layout.preferredWidth: 48
            implicitHeight: 40
            ToolButton {
                id: wideEdit
                anchors.centerIn: parent
                visible: row.editable
                contentItem: AppIcon { name: "edit"; size: 18 }
                PlainToolTip { visible: wideEdit.hovered; text: "Edit cash movement" }
                onClicked: row.editAction()
            }
        }
    }
}
