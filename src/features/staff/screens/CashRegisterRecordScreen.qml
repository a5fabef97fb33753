import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff

// "/cash-register/record": one earlier register as it was when its row was tapped.
Page {
    id: screen

    // A CashRegisterModel, as the overview hands it over.
    property var register: null
    font.family: AppTypography.family
    readonly property CashRegisterRecordScreenModel viewModel: CashRegisterRecordScreenModel { record: screen.register }
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }

    background: Rectangle { color: screen.shades.scaffold }

    header: ToolBar {
        Material.background: screen.shades.card
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "Register Record"
            font.pixelSize: 18
            font.bold: true
            color: screen.shades.text
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 4
                Label { objectName: "recordStaffName"; text: screen.viewModel.staffName; textFormat: Text.PlainText; font.pixelSize: 18; font.weight: Font.DemiBold; color: screen.shades.text }
                Label { objectName: "recordOpened"; text: screen.viewModel.openedText; color: screen.shades.secondaryText }
                Label { objectName: "recordClosed"; visible: text !== ""; text: screen.viewModel.closedText; color: screen.shades.secondaryText }
            }
            AppCard {
                objectName: "recordSummary"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: screen.viewModel.lines
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            Label { text: modelData.label; color: screen.shades.secondaryText }
                            Item { Layout.fillWidth: true }
                            Label { text: modelData.value; textFormat: Text.PlainText; font.weight: Font.DemiBold; color: screen.shades.text }
                        }
                    }
                }
            }
            Label {
                Layout.leftMargin: 16
                Layout.topMargin: 8
                text: "Cash Movements"
                font.pixelSize: 16
                font.bold: true
                color: screen.shades.text
            }
            CashMovementTableHeader {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
            }
            Label {
                objectName: "noMovements"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                visible: screen.viewModel.movements.length === 0
                text: "No cash movements recorded"
                color: screen.shades.secondaryText
            }
            Repeater {
                model: screen.viewModel.movements
                delegate: CashMovementRow {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    movement: modelData
                }
            }
        }
    }
}
