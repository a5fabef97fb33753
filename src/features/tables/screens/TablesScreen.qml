import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.tables
import core.routing

// "/tables": the status counts, the grid of table cards for one floor or all, and the density,
// floor, edit, delete and add controls, in the page's app bar on narrow pages and after the
// counts on wide ones.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property TablesScreenModel viewModel: TablesScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property PanelContent panel: parent as PanelContent
    readonly property bool shellHeader: panel ? panel.headerShown : false
    readonly property bool phone: ResponsiveHelper.isMobile(width)
    readonly property bool controlsInStatusBar: viewModel.controlsInStatusBar(width, shellHeader)
    readonly property bool shows: viewModel.resolved && viewModel.canView
    readonly property int columns: phone ? viewModel.phoneColumns : viewModel.wideColumns
    readonly property var grid: viewModel.gridLayout(width, columns, AppTypography.scale)
    property string chooserAction: ""
    property string chosenTableId: ""

    background: Rectangle { color: screen.shades.scaffold }

    function openAdd() { screen.viewModel.requestAdd() }
    function openChooser(action) {
        screen.chooserAction = action
        chooser.rows = screen.viewModel.chooserRows(action)
        chooser.open()
    }

    Connections {
        target: screen.viewModel
        function onPushRequested(location) { Navigator.push(location) }
        function onAddDialogRequested() { (formDialog.createObject(screen, { table: undefined }) as AddTableDialog).open() }
        function onEditDialogRequested(table) { (formDialog.createObject(screen, { table: table }) as AddTableDialog).open() }
        function onDeleteConfirmationRequested(tableId, question) {
            screen.chosenTableId = tableId
            deleteDialog.question = question
            deleteDialog.open()
        }
        function onNoOrderDialogRequested(tableId, title, text) {
            screen.chosenTableId = tableId
            noOrderDialog.title = title
            noOrderDialog.text = text
            noOrderDialog.open()
        }
        function onServerDialogRequested(table) {
            const dialog = serverDialog.createObject(screen, { table: table }) as ServerChoiceDialog
            dialog.open()
        }
    }

    header: ToolBar {
        objectName: "tablesAppBar"
        visible: screen.viewModel.resolved && !screen.controlsInStatusBar
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                Layout.fillWidth: true
                text: "Tables"
                font.pixelSize: AppTypography.scaled(20)
                font.bold: true
                color: screen.shades.text
            }
            Loader {
                active: screen.shows && !screen.controlsInStatusBar
                sourceComponent: controls
            }
        }
    }

    Component {
        id: controls
        RowLayout {
            spacing: 4
            ToolButton {
                objectName: "densityButton"
                contentItem: AppIcon { name: "grid_view"; size: 22; color: screen.shades.text }
                ToolTip.visible: hovered
                ToolTip.text: screen.viewModel.densityTip(screen.width)
                onClicked: screen.viewModel.cycleDensity(screen.width)
            }
            ComboBox {
                objectName: "floorSelector"
                visible: screen.viewModel.showsFloorSelector
                model: screen.viewModel.floorLabels
                currentIndex: screen.viewModel.floorIndex
                displayText: currentIndex >= 0 ? currentText : "All Floors"
                flat: true
                Layout.preferredWidth: screen.phone ? screen.width / 4 : implicitWidth
                onActivated: index => screen.viewModel.chooseFloor(index)
            }
            ToolButton {
                objectName: "tableActionsButton"
                visible: screen.viewModel.showsActionsMenu
                contentItem: AppIcon { name: "more_vert"; size: 22; color: screen.shades.text }
                ToolTip.visible: hovered
                ToolTip.text: "Table actions"
                onClicked: actionsMenu.open()
                Menu {
                    id: actionsMenu
                    Repeater {
                        model: screen.viewModel.actionEntries
                        MenuItem {
                            required property var modelData
                            text: modelData.text
                            contentItem: RowLayout {
                                spacing: 12
                                AppIcon { name: modelData.icon; size: 20; color: screen.shades.secondaryText }
                                Label { Layout.fillWidth: true; text: modelData.text; color: screen.shades.text }
                            }
                            onTriggered: screen.openChooser(modelData.key)
                        }
                    }
                }
            }
            ToolButton {
                objectName: "addTableButton"
                enabled: screen.viewModel.canCreate
                contentItem: AppIcon { name: "add"; size: 22; color: screen.shades.text; opacity: parent.enabled ? 1 : 0.4 }
                ToolTip.visible: hovered
                ToolTip.text: "Add Table"
                onClicked: screen.openAdd()
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved
        running: visible
    }
    Label {
        objectName: "deniedView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 460)
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: screen.viewModel.deniedText
        textFormat: Text.PlainText
        color: screen.shades.text
    }

    Rectangle {
        id: statusBar
        objectName: "statusBar"
        visible: screen.shows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        color: screen.shades.card
        implicitHeight: statusRow.implicitHeight + 16
        height: visible ? implicitHeight : 0
        RowLayout {
            id: statusRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Flow {
                Layout.fillWidth: true
                spacing: 16
                topPadding: 6
                bottomPadding: 6
                Repeater {
                    model: screen.viewModel.statusChips
                    Row {
                        required property var modelData
                        objectName: "statusChip_" + modelData.name
                        spacing: 6
                        height: Math.max(chipText.implicitHeight, 28)
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10
                            height: 10
                            radius: 5
                            color: modelData.color
                        }
                        Label {
                            id: chipText
                            objectName: "chipText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.count + " " + modelData.label
                            color: screen.shades.text
                        }
                    }
                }
            }
            Loader {
                objectName: "statusBarControls"
                active: screen.controlsInStatusBar
                sourceComponent: controls
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: screen.shades.divider
        }
    }

    Item {
        id: body
        anchors.top: statusBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: screen.shows

        BusyIndicator {
            anchors.centerIn: parent
            visible: screen.viewModel.status === ScreenModel.Loading
            running: visible
        }
        Label {
            objectName: "tablesError"
            anchors.centerIn: parent
            visible: screen.viewModel.status === ScreenModel.Failed
            text: screen.viewModel.errorText
            textFormat: Text.PlainText
            color: Material.color(Material.Red)
        }
        ColumnLayout {
            objectName: "emptyState"
            anchors.centerIn: parent
            spacing: 8
            visible: screen.viewModel.status === ScreenModel.Empty
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "table_restaurant"; size: 80; color: "#BDBDBD" }
            Label { Layout.alignment: Qt.AlignHCenter; text: "No tables yet"; font.pixelSize: AppTypography.scaled(18); color: "#9E9E9E" }
            Label { Layout.alignment: Qt.AlignHCenter; text: "Add tables to start managing your restaurant floor"; color: "#BDBDBD" }
            LabelButton {
                objectName: "addTablesButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                highlighted: true
                enabled: screen.viewModel.canCreate
                text: "Add Tables"
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon { name: "add"; size: 18; color: "white" }
                    Label { text: "Add Tables"; color: "white"; font.weight: Font.DemiBold }
                }
                onClicked: screen.openAdd()
            }
        }

        Flickable {
            id: sideways
            objectName: "gridScroller"
            anchors.fill: parent
            visible: screen.viewModel.status === ScreenModel.Ready
            contentWidth: screen.grid.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            interactive: screen.grid.scrolls
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: screen.grid.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            GridView {
                id: tableGrid
                objectName: "tablesGrid"
                width: screen.grid.width
                height: sideways.height
                leftMargin: screen.grid.gap
                topMargin: screen.grid.gap
                bottomMargin: screen.grid.gap
                // A cell carries the spacing on its right, the last column's into the gap.
                rightMargin: screen.grid.gap - screen.grid.spacing - 1
                cellWidth: screen.grid.cellWidth + screen.grid.spacing
                cellHeight: screen.grid.cardHeight + screen.grid.spacing
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: screen.viewModel.tables
                delegate: Item {
                    id: cell
                    required property var record
                    width: tableGrid.cellWidth
                    height: tableGrid.cellHeight
                    TableCard {
                        objectName: "tableCard_" + cell.record.id
                        width: screen.grid.cellWidth
                        height: screen.grid.cardHeight
                        table: cell.record
                        viewModel: screen.viewModel
                        dense: screen.grid.dense
                        shades: screen.shades
                        onOptionsRequested: {
                            screen.chosenTableId = cell.record.id
                            sheet.entries = screen.viewModel.sheetEntries(cell.record.id)
                            sheet.open()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: formDialog
        AddTableDialog {
            anchors.centerIn: parent
            snackBar: screen.viewModel.snackBar
            shades: screen.shades
            onClosed: destroy()
        }
    }

    Component {
        id: serverDialog
        ServerChoiceDialog {
            anchors.centerIn: parent
            shades: screen.shades
            onClosed: destroy()
            onChosen: (staffId, staffName) => screen.viewModel.assignServer(table.id, staffId, staffName)
            onUnassignChosen: screen.viewModel.assignServer(table.id, "", "")
        }
    }

    // The popups over the window do not inherit the app's accent: each names it.
    Drawer {
        id: sheet
        objectName: "tableSheet"
        Material.accent: AppColors.primary
        property var entries: []
        edge: Qt.BottomEdge
        // Over the whole window, the shell's sidebar too: it dims and blocks everything under it.
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: sheetColumn.implicitHeight + 16
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        interactive: opened
        Column {
            id: sheetColumn
            anchors.left: parent.left
            anchors.right: parent.right
            topPadding: 8
            Repeater {
                model: sheet.entries
                ItemDelegate {
                    required property var modelData
                    width: sheetColumn.width
                    text: modelData.text
                    contentItem: RowLayout {
                        spacing: 16
                        AppIcon { name: modelData.icon; size: 22; color: screen.shades.secondaryText }
                        Label { Layout.fillWidth: true; text: modelData.text; color: screen.shades.text }
                    }
                    onClicked: {
                        sheet.close()
                        screen.viewModel.sheetAction(screen.chosenTableId, modelData.key)
                    }
                }
            }
        }
    }

    AppDialog {
        id: noOrderDialog
        objectName: "noOrderDialog"
        Material.accent: AppColors.primary
        property string text: ""
        anchors.centerIn: parent
        modal: true
        width: Math.min(screen.width - 48, 420)
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        contentItem: Label { objectName: "noOrderText"; text: noOrderDialog.text; textFormat: Text.PlainText; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            background: null
            LabelButton { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            LabelButton {
                objectName: "markAvailableButton"
                visible: screen.viewModel.canUpdate
                text: "Mark Available"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: {
                    noOrderDialog.close()
                    screen.viewModel.markAvailable(screen.chosenTableId)
                }
            }
            LabelButton {
                text: "New Order"
                highlighted: true
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: {
                    noOrderDialog.close()
                    screen.viewModel.startOrder(screen.chosenTableId)
                }
            }
        }
    }

    AppDialog {
        id: chooser
        objectName: "tableChooser"
        Material.accent: AppColors.primary
        property var rows: []
        anchors.centerIn: parent
        modal: true
        title: screen.chooserAction === "delete" ? "Delete table" : "Edit table"
        width: Math.min(screen.width - 32, 360)
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        contentItem: ListView {
            implicitHeight: Math.min(contentHeight, 400)
            clip: true
            model: chooser.rows
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                width: ListView.view.width
                enabled: modelData.enabled
                onClicked: {
                    chooser.close()
                    screen.viewModel.chooseTable(screen.chooserAction, modelData.id)
                }
                contentItem: RowLayout {
                    spacing: 16
                    AppIcon {
                        name: screen.chooserAction === "delete" ? "delete" : "table_restaurant"
                        size: 22
                        color: modelData.danger ? Material.color(Material.Red) : screen.shades.secondaryText
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: modelData.name; textFormat: Text.PlainText; color: screen.shades.text }
                        Label { text: modelData.detail; font.pixelSize: AppTypography.scaled(12); color: screen.shades.secondaryText }
                    }
                }
                Rectangle {
                    visible: index > 0
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    color: screen.shades.divider
                }
            }
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        Material.accent: AppColors.primary
        property string question: ""
        anchors.centerIn: parent
        modal: true
        title: "Delete table?"
        width: Math.min(screen.width - 48, 400)
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        contentItem: Label { text: deleteDialog.question; textFormat: Text.PlainText; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            background: null
            LabelButton { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            LabelButton {
                text: "Delete"
                flat: true
                Material.foreground: Material.color(Material.Red)
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: screen.viewModel.deleteTable(screen.chosenTableId)
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }
}
