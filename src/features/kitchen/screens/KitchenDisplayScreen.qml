import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.kitchen

// "/kitchen": the orders still to cook, oldest first, one card each; a tap on a line moves it on,
// "All Ready" finishes the order.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property KitchenDisplayScreenModel viewModel: KitchenDisplayScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property real cardsWidth: width - 32
    readonly property int columns: viewModel.columnsFor(cardsWidth)
    // On the desktop the shell heads the page: no title bar, the count alone above the cards.
    readonly property bool desktop: ResponsiveHelper.isDesktop(Window.width)
    readonly property real cardsTop: desktop ? countLine.y + countLine.height : 0

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        objectName: "kitchenTitleBar"
        visible: !screen.desktop
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            AppIcon { name: "kitchen"; size: 22; color: screen.shades.text }
            Label { Layout.fillWidth: true; text: "Kitchen Display"; font.pixelSize: 20; font.bold: true; color: screen.shades.text }
            Label { objectName: "orderCount"; text: screen.viewModel.countText; color: screen.shades.secondaryText }
        }
    }

    Label {
        id: countLine
        objectName: "desktopOrderCount"
        visible: screen.desktop
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 16
        anchors.topMargin: 12
        height: visible ? implicitHeight : 0
        text: screen.viewModel.countText
        color: screen.shades.secondaryText
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "kitchenError"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: Material.color(Material.Red)
    }
    Column {
        objectName: "allCaughtUp"
        anchors.centerIn: parent
        spacing: 8
        visible: screen.viewModel.status === ScreenModel.Empty
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "check_circle"; size: 72; color: "#43A047" }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "All caught up!"; font.pixelSize: 20; font.bold: true; color: screen.shades.text }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "No pending kitchen orders"; color: screen.shades.secondaryText }
    }

    // One order: the header strip, its lines (scrolling inside a grid tile, at their own height in
    // the single column) and "All Ready".
    component KitchenCard: Rectangle {
        id: card
        property var record: null
        property bool compact: false
        // Read so every redraw recomputes the ages and colours.
        readonly property int redraw: screen.viewModel.redraws
        radius: 10
        color: screen.shades.card
        border.width: { redraw; return screen.viewModel.borderWidth(record) }
        border.color: { redraw; return screen.viewModel.borderColor(record) }
        clip: true
        implicitHeight: body.implicitHeight + 2 * border.width

        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.margins: card.border.width
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: head.implicitHeight + 16
                color: { card.redraw; return screen.viewModel.headerColor(card.record) }
                radius: 8
                RowLayout {
                    id: head
                    anchors.fill: parent
                    anchors.margins: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            objectName: "cardTitle"
                            Layout.fillWidth: true
                            text: (card.record.isRush ? "🔥 " : "") + (card.record.isVip ? "👑 " : "")
                                  + screen.viewModel.titleOf(card.record)
                            textFormat: Text.PlainText
                            color: "white"
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Label { text: "#" + card.record.orderNumber; color: Qt.rgba(1, 1, 1, 0.7); font.pixelSize: 11 }
                    }
                    Rectangle {
                        radius: 6
                        color: Qt.rgba(0, 0, 0, 0.25)
                        implicitWidth: age.implicitWidth + 12
                        implicitHeight: age.implicitHeight + 6
                        Label {
                            id: age
                            objectName: "cardAge"
                            anchors.centerIn: parent
                            text: { card.redraw; return screen.viewModel.ageText(card.record) }
                            color: { card.redraw; return screen.viewModel.ageColor(card.record) }
                            font.bold: true
                        }
                    }
                }
            }
            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: !card.compact
                Layout.margins: 8
                implicitHeight: lines.implicitHeight
                contentHeight: lines.implicitHeight
                interactive: !card.compact && contentHeight > height
                clip: true
                Column {
                    id: lines
                    width: parent.width
                    Repeater {
                        model: card.record.items
                        delegate: ItemDelegate {
                            id: lineRow
                            objectName: "kitchenLine"
                            required property var modelData
                            required property int index
                            readonly property string tint: screen.viewModel.lineColor(modelData.status)
                            readonly property color shade: tint === "" ? screen.shades.text
                                                           : tint === "muted" ? screen.shades.secondaryText : tint
                            readonly property bool done: modelData.status === "ready" || modelData.status === "served"
                            width: lines.width
                            padding: 4
                            onClicked: screen.viewModel.advanceLine(card.record.id, index)
                            contentItem: RowLayout {
                                spacing: 6
                                Label { Layout.preferredWidth: 32; text: lineRow.modelData.quantity + "×"; font.bold: true; color: lineRow.shade }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label {
                                        Layout.fillWidth: true
                                        text: lineRow.modelData.name
                                        textFormat: Text.PlainText
                                        font.strikeout: lineRow.done
                                        elide: Text.ElideRight
                                        color: lineRow.shade
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        visible: lineRow.modelData.itemNotes !== null && lineRow.modelData.itemNotes !== undefined
                                        text: visible ? lineRow.modelData.itemNotes : ""
                                        textFormat: Text.PlainText
                                        font.italic: true
                                        font.pixelSize: 12
                                        wrapMode: Text.Wrap
                                        color: lineRow.shade
                                    }
                                }
                                AppIcon { name: lineRow.done ? "check_circle" : "radio_button_unchecked"; size: 20; color: lineRow.shade }
                            }
                        }
                    }
                    Label {
                        width: lines.width
                        visible: text.length > 0
                        text: screen.viewModel.notesOf(card.record)
                        textFormat: Text.PlainText
                        font.italic: true
                        wrapMode: Text.Wrap
                        color: screen.shades.secondaryText
                    }
                }
            }
            AppButton {
                objectName: "allReady"
                Layout.alignment: Qt.AlignRight
                Layout.margins: 8
                label: "All Ready"
                backgroundColor: "#388E3C"
                tapAction: () => screen.viewModel.markAllReady(card.record.id)
            }
        }
    }

    ListView {
        objectName: "kitchenColumn"
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: 16 + screen.cardsTop
        visible: screen.viewModel.status === ScreenModel.Ready && screen.columns === 1
        spacing: 10
        clip: true
        model: visible ? screen.viewModel.orders : null
        delegate: Item {
            id: row
            required property var record
            width: ListView.view.width
            height: rowCard.implicitHeight
            KitchenCard {
                id: rowCard
                width: parent.width
                height: implicitHeight
                compact: true
                record: row.record
            }
        }
    }

    GridView {
        id: grid
        objectName: "kitchenGrid"
        anchors.fill: parent
        anchors.margins: 11
        anchors.topMargin: 11 + screen.cardsTop
        visible: screen.viewModel.status === ScreenModel.Ready && screen.columns > 1
        clip: true
        model: visible ? screen.viewModel.orders : null
        cellWidth: width / screen.columns
        cellHeight: cellWidth / screen.viewModel.tileAspectFor(screen.cardsWidth)
        delegate: Item {
            id: tile
            required property var record
            width: grid.cellWidth
            height: grid.cellHeight
            KitchenCard {
                anchors.fill: parent
                anchors.margins: 5
                record: tile.record
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }
}
