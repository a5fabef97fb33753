import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.admin

// "/members/permissions": one member's permission mode and panel matrix, saved on request.
Page {
    id: screen

    // The member record the route was opened with.
    property var member
    font.family: AppTypography.family
    readonly property MemberPermissionsScreenModel viewModel: MemberPermissionsScreenModel { member: screen.member }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property var actions: [
        { key: "view", role: "view", heading: "Read", tip: "View" },
        { key: "create", role: "create", heading: "Create", tip: "Create" },
        { key: "update", role: "update", heading: "Update", tip: "Update" },
        { key: "delete", role: "remove", heading: "Delete", tip: "Delete" }
    ]

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                objectName: "editorTitle"
                Layout.fillWidth: true
                text: screen.viewModel.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTypography.scaled(18)
                font.bold: true
                color: screen.shades.text
            }
            ToolButton {
                objectName: "templateMenuButton"
                visible: !screen.viewModel.ownerRecord
                ToolTip.visible: hovered
                ToolTip.text: "Apply Role Template"
                contentItem: AppIcon { name: "content_copy"; size: 20; color: screen.shades.text }
                onClicked: templateMenu.popup()
                Menu {
                    id: templateMenu
                    Repeater {
                        model: screen.viewModel.templates
                        delegate: MenuItem {
                            required property var modelData
                            text: modelData.text
                            onTriggered: screen.viewModel.applyTemplate(modelData.role)
                        }
                    }
                }
            }
            ToolButton {
                objectName: "savePermissions"
                visible: !screen.viewModel.ownerRecord
                enabled: screen.viewModel.canSave
                ToolTip.visible: hovered
                ToolTip.text: "Save Permissions"
                contentItem: AppIcon { name: "save"; size: 20; color: screen.shades.text; opacity: parent.enabled ? 1 : 0.4 }
                onClicked: screen.viewModel.save()
            }
        }
    }

    ColumnLayout {
        objectName: "ownerNotice"
        anchors.centerIn: parent
        visible: screen.viewModel.ownerRecord
        Label { Layout.alignment: Qt.AlignHCenter; text: "Owner has full access"; font.bold: true; font.pixelSize: AppTypography.scaled(18) }
        Label { Layout.alignment: Qt.AlignHCenter; text: "Owner permissions cannot be modified."; color: screen.shades.secondaryText }
    }

    ListView {
        id: matrix
        objectName: "permissionMatrix"
        anchors.fill: parent
        anchors.margins: 12
        visible: !screen.viewModel.ownerRecord
        clip: true
        model: screen.viewModel.rows
        readonly property real tableWidth: Math.max(width, 600)
        // Narrower than the table: the rows scroll sideways, the list still scrolls down.
        contentWidth: tableWidth
        flickableDirection: Flickable.AutoFlickIfNeeded
        ScrollBar.horizontal: ScrollBar { objectName: "matrixSidewaysBar"; policy: ScrollBar.AsNeeded }
        header: ColumnLayout {
            width: matrix.width
            spacing: 8
            RowLayout {
                spacing: 16
                Repeater {
                    model: ["R = Read (View)", "C = Create", "U = Update", "D = Delete"]
                    delegate: Label { required property string modelData; text: modelData; font.pixelSize: AppTypography.scaled(11) }
                }
            }
            Label {
                Layout.fillWidth: true
                text: "A dash means the action is not supported. Related features share a permission panel."
                wrapMode: Text.Wrap
                color: screen.shades.secondaryText
                font.pixelSize: AppTypography.scaled(12)
            }
            PermissionModeCard {
                Layout.fillWidth: true
                description: screen.viewModel.modeHint
                modeSelector: ComboBox {
                    objectName: "permissionModeSelector"
                    model: screen.viewModel.modeLabels
                    currentIndex: screen.viewModel.modeIndex
                    onActivated: index => screen.viewModel.setModeIndex(index)
                }
            }
            RowLayout {
                spacing: 8
                Button { objectName: "grantAll"; text: "Grant All"; flat: true; onClicked: screen.viewModel.grantAll() }
                Button { objectName: "revokeAll"; text: "Revoke All"; flat: true; onClicked: screen.viewModel.revokeAll() }
            }
            Item { implicitHeight: 4 }
        }
        section.property: "category"
        // The matrix is one table on the card colour: its heads and rows are plain strips of it.
        section.delegate: Control {
            id: sectionHead
            required property string section
            width: matrix.tableWidth
            padding: 8
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            background: Rectangle { color: screen.shades.card }
            contentItem: ColumnLayout {
                Label { text: sectionHead.section; font.bold: true }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                // No spacing: the headings stand over the rows' 72-wide columns and end where they end.
                RowLayout {
                    spacing: 0
                    Label { Layout.fillWidth: true; text: "Panel"; font.bold: true; font.pixelSize: AppTypography.scaled(12) }
                    Repeater {
                        model: screen.actions
                        delegate: Label {
                            required property var modelData
                            Layout.preferredWidth: 72
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData.heading
                            font.bold: true
                            font.pixelSize: AppTypography.scaled(12)
                            ToolTip.visible: headingHover.hovered
                            ToolTip.text: modelData.tip
                            HoverHandler { id: headingHover }
                        }
                    }
                }
            }
        }
        delegate: Control {
            id: panelRow
            required property var record
            required property string category
            width: matrix.tableWidth
            padding: 4
            leftPadding: 8
            rightPadding: 8
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            background: Rectangle { color: screen.shades.card }
            contentItem: RowLayout {
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        text: panelRow.record.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.maximumWidth: Math.max(40, matrix.tableWidth - 4 * 72 - 72)
                    }
                    PanelInfoButton { panel: panelRow.record.panel }
                    Item { Layout.fillWidth: true }
                }
                Repeater {
                    model: screen.actions
                    delegate: Item {
                        id: cell
                        required property var modelData
                        readonly property int state: panelRow.record[modelData.role]
                        Layout.preferredWidth: 72
                        implicitHeight: 40
                        CheckBox {
                            objectName: "cell-" + panelRow.record.id + "-" + cell.modelData.key
                            anchors.centerIn: parent
                            visible: cell.state >= 0
                            checked: cell.state === 1
                            onClicked: screen.viewModel.tick(panelRow.record.id, cell.modelData.key, checked)
                        }
                        Label {
                            anchors.centerIn: parent
                            visible: cell.state < 0
                            text: "—"
                            color: screen.shades.outline
                        }
                    }
                }
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
