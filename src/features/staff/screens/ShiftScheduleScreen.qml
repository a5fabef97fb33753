import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff
import core.routing

// "/shifts" and "My Shift": today's shifts, added through the new-shift sheet and deleted by
// their dustbin; the personal view lists the person's own, read-only.
Page {
    id: screen

    property string staffId: ""
    property bool personalView: false
    font.family: AppTypography.family
    readonly property ShiftScheduleScreenModel viewModel: ShiftScheduleScreenModel {
        staffId: screen.staffId
        personalView: screen.personalView
    }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            ToolButton {
                id: backButton
                objectName: "shiftBack"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                PlainToolTip { visible: backButton.hovered; text: "Back to Staff" }
                onClicked: Navigator.back(StaffRoutes.staff)
            }
            Label {
                objectName: "shiftTitle"
                Layout.fillWidth: true
                text: screen.viewModel.title
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
        }
    }

    Connections {
        target: screen.viewModel
        function onSheetRequested() { sheet.open() }
        function onSheetDone() { sheet.close() }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: running
        running: screen.viewModel.status === ScreenModel.Loading
    }
    Label {
        objectName: "shiftNotice"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        visible: text !== ""
        text: screen.viewModel.notice
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: screen.shades.secondaryText
    }
    ListView {
        id: list
        objectName: "shiftList"
        anchors.fill: parent
        anchors.margins: 16
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 8
        clip: true
        model: screen.viewModel.shifts
        delegate: AppCard {
            id: card
            required property var record
            required property int index
            objectName: "shiftCard" + index
            width: list.width
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Qt.rgba(screen.Material.accent.r, screen.Material.accent.g, screen.Material.accent.b, 0.15)
                    Label { anchors.centerIn: parent; text: card.record.symbol; font.pixelSize: 18 }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: card.record.name; textFormat: Text.PlainText; font.weight: Font.Medium; color: screen.shades.text }
                    Label { objectName: "shiftSubtitle"; text: card.record.subtitle; font.pixelSize: 12; color: screen.shades.secondaryText }
                }
                ToolButton {
                    objectName: "deleteShift"
                    visible: !screen.viewModel.personalView
                    contentItem: AppIcon { name: "delete"; size: 20; color: "#F44336" }
                    onClicked: screen.viewModel.deleteShift(card.record.id)
                }
            }
        }
    }

    RoundButton {
        objectName: "addShiftButton"
        visible: !screen.viewModel.personalView
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        highlighted: true
        radius: 24
        contentItem: RowLayout {
            spacing: 6
            AppIcon { name: "add"; size: 20; color: "white" }
            Label { text: "Add Shift"; color: "white"; font.weight: Font.DemiBold }
        }
        leftPadding: 16
        rightPadding: 16
        onClicked: screen.viewModel.openSheet()
    }

    DatePicker { id: datePicker }
    TimePicker { id: timePicker }

    Drawer {
        id: sheet
        objectName: "newShiftSheet"
        edge: Qt.BottomEdge
        width: Overlay.overlay ? Overlay.overlay.width : screen.width
        height: Math.min(sheetColumn.implicitHeight + 48, screen.height)
        modal: true

        ColumnLayout {
            id: sheetColumn
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12
            Label { text: "New Shift"; font.pixelSize: 18; font.bold: true }
            Label { text: "Assign to"; font.pixelSize: 12; opacity: 0.7 }
            ComboBox {
                objectName: "shiftAssignee"
                Layout.fillWidth: true
                model: screen.viewModel.assigneeNames
                currentIndex: screen.viewModel.assigneeIndex
                onActivated: index => screen.viewModel.chooseAssignee(index)
            }
            Label { text: "Shift Type"; font.pixelSize: 12; opacity: 0.7 }
            ComboBox {
                objectName: "shiftType"
                Layout.fillWidth: true
                model: screen.viewModel.typeChoices
                currentIndex: screen.viewModel.typeIndex
                onActivated: index => screen.viewModel.chooseType(index)
            }
            Button {
                objectName: "shiftDate"
                Layout.fillWidth: true
                flat: true
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "calendar_today"; size: 18; color: screen.Material.accent }
                    Label { text: screen.viewModel.dateText; color: screen.Material.accent }
                    Item { Layout.fillWidth: true }
                }
                onClicked: datePicker.showDatePicker(new Date(), screen.viewModel.sheetDay, screen.viewModel.lastDay,
                                                     day => { if (day) screen.viewModel.pickDay(day) })
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "shiftStart"
                    Layout.fillWidth: true
                    flat: true
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon { name: "login"; size: 18; color: screen.Material.accent }
                        Label { text: screen.viewModel.startText; color: screen.Material.accent }
                    Item { Layout.fillWidth: true }
                    }
                    onClicked: timePicker.showTimePicker(screen.viewModel.sheetStart,
                                                         time => { if (time) screen.viewModel.pickStart(time) })
                }
                Button {
                    objectName: "shiftEnd"
                    Layout.fillWidth: true
                    flat: true
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon { name: "logout"; size: 18; color: screen.Material.accent }
                        Label { text: screen.viewModel.endText; color: screen.Material.accent }
                    Item { Layout.fillWidth: true }
                    }
                    onClicked: timePicker.showTimePicker(screen.viewModel.sheetEnd,
                                                         time => { if (time) screen.viewModel.pickEnd(time) })
                }
            }
            ActionButton {
                objectName: "createShiftButton"
                Layout.fillWidth: true
                text: "Create Shift"
                highlighted: true
                writer: screen.viewModel
                write: "createShift"
                onClicked: screen.viewModel.createShift()
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        z: 10
    }
}
