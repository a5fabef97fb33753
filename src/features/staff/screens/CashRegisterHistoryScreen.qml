import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff
import core.routing

// "/cash-register/history": a person's registers, or every register of the store, newest first.
Page {
    id: screen

    property string staffId: ""
    font.family: AppTypography.family
    readonly property CashRegisterHistoryScreenModel viewModel: CashRegisterHistoryScreenModel { staffId: screen.staffId }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "historyBack"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: screen.shades.text }
                onClicked: Navigator.back(StaffRoutes.cashRegister)
            }
            Label {
                Layout.fillWidth: true
                text: "Register History"
                font.pixelSize: 18
                font.bold: true
                color: screen.shades.text
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: running
        running: screen.viewModel.status === ScreenModel.Loading
    }
    Label {
        objectName: "historyNotice"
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
        objectName: "historyList"
        anchors.fill: parent
        anchors.margins: 16
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 8
        clip: true
        model: screen.viewModel.rows
        delegate: ItemDelegate {
            id: card
            required property var record
            required property int index
            objectName: "historyRow" + index
            width: list.width
            background: Rectangle { radius: 8; color: screen.shades.card; border.color: screen.shades.outline }
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: card.record.open ? "lock_open" : "lock"; size: 22; color: screen.Material.accent }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: card.record.staffName; textFormat: Text.PlainText; font.weight: Font.Medium; color: screen.shades.text }
                    Label { text: card.record.subtitle; font.pixelSize: 12; color: screen.shades.secondaryText }
                }
                Label { text: card.record.trailing; font.weight: Font.DemiBold; color: screen.shades.text }
            }
            onClicked: {
                const extra = screen.viewModel.recordExtra(card.record.id)
                if (extra["register"] !== undefined)
                    Navigator.push(StaffRoutes.cashRegisterRecord, extra)
            }
        }
    }
}
