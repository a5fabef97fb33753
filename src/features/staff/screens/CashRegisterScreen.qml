import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff
import core.routing

// "/cash-register": without a person the registers of a range of days; with one (the
// navigation's staff id and name) that person's register of today and its close.
Page {
    id: screen

    property string staffId: ""
    property string staffName: ""
    property bool fromNavigation: false
    font.family: AppTypography.family
    readonly property CashRegisterScreenModel viewModel: CashRegisterScreenModel {
        staffId: screen.staffId
        staffName: screen.staffName
    }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    function pickRange() {
        const now = new Date()
        rangePicker.showCustomDateRangePicker(new Date(2000, 0, 1),
            { start: screen.viewModel.rangeStart, end: screen.viewModel.rangeEnd },
            new Date(now.getFullYear(), now.getMonth(), now.getDate()),
            function(range) { if (range && screen.visible) screen.viewModel.setRange(range.start, range.end) })
    }
    function openRow(id) {
        const path = screen.viewModel.rowPath(id)
        if (path !== "")
            Navigator.push(path, screen.viewModel.rowExtra(id))
    }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                Layout.fillWidth: true
                text: "Cash Register"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
            ToolButton {
                id: historyButton
                objectName: "registerHistoryButton"
                visible: screen.viewModel.personal
                contentItem: AppIcon { name: "history"; size: 22; color: screen.shades.text }
                PlainToolTip { visible: historyButton.hovered; text: "Register history" }
                onClicked: Navigator.push(StaffRoutes.cashRegisterHistory, { staffId: screen.viewModel.staffId })
            }
        }
    }

    DateRangePicker { id: rangePicker }

    // The overview.
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        visible: !screen.viewModel.personal
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                id: rangeButton
                objectName: "registerRangeButton"
                flat: true
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "date_range"; size: 18; color: screen.Material.accent }
                    Label { objectName: "registerRangeLabel"; text: screen.viewModel.rangeLabel; color: screen.Material.accent }
                }
                background: Rectangle { radius: 18; color: "transparent"; border.color: screen.shades.outline }
                PlainToolTip {
                    visible: rangeButton.hovered
                    text: "Select the same day twice for one date, or select a start and end date."
                }
                onClicked: screen.pickRange()
            }
            Button {
                objectName: "registerOverviewHistory"
                flat: true
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "history"; size: 18; color: screen.Material.accent }
                    Label { text: "History"; color: screen.Material.accent }
                }
                onClicked: Navigator.push(StaffRoutes.cashRegisterHistory, {})
            }
            Button {
                objectName: "registerTodayButton"
                visible: !screen.viewModel.todayOnly
                flat: true
                text: "Today"
                onClicked: screen.viewModel.chooseToday()
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: running
            running: screen.viewModel.status === ScreenModel.Loading
        }
        Label {
            objectName: "registerNotice"
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: screen.viewModel.notice
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: screen.shades.secondaryText
        }
        ListView {
            id: list
            objectName: "registerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.viewModel.status === ScreenModel.Ready
            clip: true
            model: screen.viewModel.registers
            delegate: ItemDelegate {
                id: registerRow
                required property var record
                required property int index
                objectName: "registerRow" + index
                width: list.width
                contentItem: Item {
                    implicitHeight: Math.max(texts.implicitHeight, 24)
                    AppIcon {
                        id: tillIcon
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        name: "point_of_sale"
                        size: 24
                        color: screen.Material.accent
                    }
                    ColumnLayout {
                        id: texts
                        anchors.left: tillIcon.right
                        anchors.leftMargin: 12
                        anchors.right: lockIcon.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Label { text: registerRow.record.staffName; textFormat: Text.PlainText; font.weight: Font.Medium; color: screen.shades.text }
                        Label { text: registerRow.record.detailText; font.pixelSize: 12; color: screen.shades.secondaryText }
                    }
                    AppIcon {
                        id: lockIcon
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: registerRow.record.open ? "lock_open" : "lock"
                        size: 20
                        color: screen.shades.secondaryText
                    }
                }
                onClicked: screen.openRow(registerRow.record.id)
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: screen.shades.divider }
            }
        }
    }

    // A person's register of today.
    PersonRegisterView {
        anchors.fill: parent
        visible: screen.viewModel.personal
        viewModel: screen.viewModel
        shades: screen.shades
    }
}
