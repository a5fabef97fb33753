import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.tables

// "/table-layout": every table on the floor plan at its stored place, coloured by its status.
// Unlocked, a table is dragged and its drop is stored at once; locked, the plan only shows.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property TableLayoutEditorModel viewModel: TableLayoutEditorModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    // The scheme's container colours: light tints in a light theme, deep shades in a dark one.
    function statusFill(status) {
        const dark = screen.shades.dark
        if (status === "occupied")
            return dark ? "#93000A" : "#FFDAD6"
        if (status === "reserved")
            return dark ? "#633B48" : "#FFD8E4"
        if (status === "billing")
            return dark ? "#4A4458" : "#E8DEF8"
        return dark ? Qt.darker(AppColors.primary, 2.2) : Qt.tint("#FFFFFF", Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.22))
    }
    function statusEmoji(status) {
        if (status === "occupied")
            return "🔴"
        if (status === "reserved")
            return "🟡"
        if (status === "billing")
            return "🔵"
        return "✅"
    }

    background: Rectangle { color: screen.shades.scaffold }

    // One table's box: a circle for a round table, else a square, with its name and status mark.
    component TableBox: Rectangle {
        id: box
        property bool round: false
        property string name: ""
        property string mark: ""
        property color textColor: "black"
        radius: round ? width / 2 : 8
        border.width: 1
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 8
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: box.name
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                font.pixelSize: AppTypography.scaled(12)
                font.bold: true
                color: box.textColor
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: box.mark
                font.pixelSize: 16
            }
        }
    }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                text: "Table Layout"
                font.pixelSize: AppTypography.scaled(20)
                font.bold: true
                color: screen.shades.text
            }
            ToolButton {
                objectName: "lockButton"
                contentItem: AppIcon { name: screen.viewModel.unlocked ? "lock_open" : "lock"; size: 22; color: screen.shades.text }
                ToolTip.visible: hovered
                ToolTip.text: screen.viewModel.unlocked ? "Lock Layout" : "Edit Layout"
                onClicked: screen.viewModel.toggleLock()
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        objectName: "layoutError"
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: Material.color(Material.Red)
    }

    Rectangle {
        id: plan
        objectName: "floorPlan"
        anchors.fill: parent
        visible: screen.viewModel.status === ScreenModel.Ready
        color: screen.shades.dark ? "#1A2233" : "#F1F5F9"
        clip: true

        Repeater {
            model: screen.viewModel.tables
            delegate: Item {
                id: spot
                required property var record
                required property int index
                readonly property point home: screen.viewModel.drawnAt(record.posX, record.posY, plan.width, plan.height)
                property vector2d moved: Qt.vector2d(0, 0)
                objectName: "tableSpot_" + record.id
                x: home.x
                y: home.y
                z: dragging.active ? 1000 : index
                width: screen.viewModel.boxSize
                height: screen.viewModel.boxSize

                // The box left behind while its image is dragged.
                TableBox {
                    anchors.fill: parent
                    round: spot.record.shape === "round"
                    name: spot.record.displayName
                    mark: screen.statusEmoji(spot.record.status)
                    color: screen.statusFill(spot.record.status)
                    border.color: screen.shades.outline
                    textColor: screen.shades.text
                    opacity: dragging.active ? 0.3 : 1
                }
                TableBox {
                    objectName: "dragImage"
                    round: spot.record.shape === "round"
                    name: spot.record.displayName
                    mark: screen.statusEmoji(spot.record.status)
                    color: screen.statusFill(spot.record.status)
                    border.color: screen.shades.outline
                    textColor: screen.shades.text
                    visible: dragging.active
                    width: parent.width
                    height: parent.height
                    x: spot.moved.x
                    y: spot.moved.y
                    opacity: 0.7
                }
                DragHandler {
                    id: dragging
                    enabled: screen.viewModel.unlocked
                    target: null
                    onTranslationChanged: if (active) spot.moved = translation
                    onActiveChanged: {
                        if (active) {
                            spot.moved = Qt.vector2d(0, 0)
                            return
                        }
                        // The image's corner in the plan's own frame, where the fractions are measured.
                        const corner = spot.mapToItem(plan, spot.moved.x, spot.moved.y)
                        screen.viewModel.drop(spot.record.id, corner.x, corner.y, plan.width, plan.height)
                    }
                }
            }
        }
    }
}
