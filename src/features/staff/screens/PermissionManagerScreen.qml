import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.staff
import core.routing

// One PIN staff member's permissions: the mode, the quick templates and a chip per action of
// each panel. Opened on top of the staff list; a successful save goes back.
Page {
    id: screen

    // The StaffModel to edit.
    property var staff
    // Called after a successful save; the staff list pops the page.
    property var onDone: null
    font.family: AppTypography.family
    readonly property PermissionManagerScreenModel viewModel: PermissionManagerScreenModel { staff: screen.staff }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property var actions: [
        { key: "view", role: "view", name: "Read", icon: "visibility", color: "#2196F3" },
        { key: "create", role: "create", name: "Create", icon: "add_circle_outline", color: "#4CAF50" },
        { key: "update", role: "update", name: "Update", icon: "edit", color: "#FF9800" },
        { key: "delete", role: "remove", name: "Delete", icon: "delete", color: "#F44336" }
    ]

    background: Rectangle { color: screen.shades.scaffold }

    Connections {
        target: screen.viewModel
        function onCloseRequested() {
            if (typeof screen.onDone === "function")
                screen.onDone()
            else
                Navigator.back(StaffRoutes.staff)
        }
    }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { text: "Manage Permissions"; font.bold: true; font.pixelSize: AppTypography.scaled(18); color: screen.shades.text }
                Label {
                    objectName: "managerSubtitle"
                    text: screen.viewModel.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: AppTypography.scaled(12)
                    color: screen.shades.secondaryText
                }
            }
            ToolButton {
                objectName: "quickTemplates"
                ToolTip.visible: hovered
                ToolTip.text: "Quick Templates"
                contentItem: AppIcon { name: "more_vert"; size: 20; color: screen.shades.text }
                onClicked: templates.popup()
                Menu {
                    id: templates
                    Repeater {
                        model: screen.viewModel.templates
                        delegate: MenuItem {
                            required property var modelData
                            required property int index
                            text: modelData.text
                            onTriggered: screen.viewModel.chooseTemplate(modelData.value)
                        }
                    }
                }
            }
            Button {
                objectName: "managerSave"
                visible: screen.viewModel.dirty && !screen.viewModel.saving
                enabled: screen.viewModel.canSave
                text: "Save"
                highlighted: true
                onClicked: screen.viewModel.save()
            }
            BusyIndicator {
                visible: screen.viewModel.saving
                running: visible
                implicitWidth: 28
                implicitHeight: 28
            }
        }
    }

    ListView {
        id: panels
        objectName: "managerPanels"
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        model: screen.viewModel.rows
        readonly property real tableWidth: Math.max(width, 560)
        // Narrower than the table: the rows scroll sideways, the list still scrolls down.
        contentWidth: tableWidth
        flickableDirection: Flickable.AutoFlickIfNeeded
        ScrollBar.horizontal: ScrollBar { objectName: "managerSidewaysBar"; policy: ScrollBar.AsNeeded }
        header: ColumnLayout {
            width: panels.width
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: "Related features share a permission panel. Only supported actions can be assigned."
                wrapMode: Text.Wrap
                color: screen.shades.secondaryText
                font.pixelSize: AppTypography.scaled(12)
            }
            PermissionModeCard {
                Layout.fillWidth: true
                description: screen.viewModel.modeHint
                modeSelector: ComboBox {
                    objectName: "managerModeSelector"
                    model: screen.viewModel.modeLabels
                    currentIndex: screen.viewModel.modeIndex
                    onActivated: index => screen.viewModel.setModeIndex(index)
                }
            }
            AppCard {
                Layout.fillWidth: true
                padding: 8
                RowLayout {
                    spacing: 12
                    AppIcon { name: "info_outline"; size: 18; color: Material.primary }
                    Repeater {
                        model: screen.actions
                        delegate: RowLayout {
                            required property var modelData
                            spacing: 4
                            AppIcon { name: modelData.icon; size: 16; color: modelData.color }
                            Label { text: modelData.name; font.pixelSize: AppTypography.scaled(12) }
                        }
                    }
                }
            }
        }
        footer: Item { width: panels.width; height: 88 }
        section.property: "category"
        section.delegate: Rectangle {
            required property string section
            width: panels.tableWidth
            implicitHeight: 36
            color: Qt.alpha(Material.primary, 0.08)
            Label {
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 12
                text: parent.section
                font.bold: true
                color: Material.primary
            }
        }
        delegate: Rectangle {
            id: panelRow
            required property var record
            required property string category
            width: panels.tableWidth
            implicitHeight: 48
            color: screen.shades.card
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: screen.shades.divider }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 8
                CheckBox {
                    objectName: "row-" + panelRow.record.id
                    tristate: true
                    checkState: panelRow.record.fill === 2 ? Qt.Checked : panelRow.record.fill === 1 ? Qt.PartiallyChecked : Qt.Unchecked
                    nextCheckState: function() { return checkState }
                    onClicked: screen.viewModel.toggleRow(panelRow.record.id)
                }
                Label {
                    Layout.fillWidth: true
                    text: panelRow.record.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    opacity: panelRow.record.fill === 0 ? 0.5 : 1
                }
                PanelInfoButton { panel: panelRow.record.panel }
                Repeater {
                    model: screen.actions
                    delegate: Item {
                        id: chip
                        required property var modelData
                        readonly property int state: panelRow.record[modelData.role]
                        implicitWidth: 84
                        implicitHeight: 32
                        Label {
                            anchors.centerIn: parent
                            visible: chip.state < 0
                            text: "—"
                            color: Qt.alpha(screen.shades.outline, 0.5)
                        }
                        AbstractButton {
                            objectName: "chip-" + panelRow.record.id + "-" + chip.modelData.key
                            anchors.fill: parent
                            anchors.margins: 2
                            visible: chip.state >= 0
                            onClicked: screen.viewModel.toggle(panelRow.record.id, chip.modelData.key)
                            background: Rectangle {
                                radius: 14
                                color: chip.state === 1 ? Qt.alpha(chip.modelData.color, 0.15) : "transparent"
                                border.color: chip.state === 1 ? chip.modelData.color : screen.shades.outline
                            }
                            contentItem: RowLayout {
                                spacing: 2
                                Item { Layout.fillWidth: true }
                                AppIcon {
                                    name: chip.modelData.icon
                                    size: 14
                                    color: chip.state === 1 ? chip.modelData.color : screen.shades.outline
                                }
                                Label {
                                    text: chip.modelData.name
                                    font.pixelSize: AppTypography.scaled(11)
                                    font.bold: chip.state === 1
                                    color: chip.state === 1 ? chip.modelData.color : screen.shades.outline
                                }
                                Item { Layout.fillWidth: true }
                            }
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "managerSaveFab"
        visible: screen.viewModel.dirty
        enabled: screen.viewModel.canSave
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        highlighted: true
        radius: 24
        text: screen.viewModel.saving ? "…" : "Save Permissions"
        leftPadding: 20
        rightPadding: 20
        onClicked: screen.viewModel.save()
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
