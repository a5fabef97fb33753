import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.khata

// The ledger page's pane of the chosen customer: who it is and the quick actions, what is
// outstanding, every entry newest first, and credit and payment below.
Item {
    id: panel

    property string customerId: ""
    property SnackBarHost messenger: null
    signal customerDeleted()

    readonly property CustomerLedgerModel viewModel: CustomerLedgerModel { customerId: panel.customerId; messenger: panel.messenger }
    readonly property ShellPalette shades: ShellPalette { dark: panel.Material.theme === Material.Dark }
    readonly property color red: "#EF4444"
    readonly property color green: "#22C55E"
    readonly property var palette: [AppColors.primary, "#8B5CF6", "#F59E0B", "#EF4444", "#3B82F6", "#EC4899"]
    readonly property color tone: palette[viewModel.avatarIndex]
    objectName: "customerPanel"
    clip: true

    Connections {
        target: panel.viewModel
        function onDeletedCustomer() { panel.customerDeleted() }
    }
    LedgerSheets {
        ledger: panel.viewModel
        messenger: panel.messenger
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: panel.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        anchors.centerIn: parent
        visible: panel.viewModel.status === ScreenModel.Failed
        text: "Error loading customer"
    }
    Label {
        anchors.centerIn: parent
        visible: panel.viewModel.status === ScreenModel.Empty
        text: "Customer not found"
    }

    ColumnLayout {
        anchors.fill: parent
        visible: panel.viewModel.status === ScreenModel.Ready
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 10
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: Qt.rgba(panel.tone.r, panel.tone.g, panel.tone.b, 0.15)
                Label { objectName: "panelInitials"; anchors.centerIn: parent; text: panel.viewModel.initials; color: panel.tone; font.bold: true }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 0
                Label { objectName: "panelName"; Layout.fillWidth: true; text: panel.viewModel.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.bold: true; color: panel.shades.text }
                Label { text: panel.viewModel.phoneShortText; color: panel.shades.secondaryText; font.pixelSize: 12 }
            }
            PanelIconButton {
                objectName: "panelDelete"
                visible: panel.viewModel.canDelete
                contentItem: AppIcon { name: "delete"; size: 20; color: panel.red }
                ToolTip.text: "Delete Customer"
                ToolTip.visible: hovered
                onClicked: panel.viewModel.askDelete()
            }
            PanelIconButton {
                objectName: "panelWhatsApp"
                contentItem: AppIcon { name: "chat"; size: 20; color: "#25D366" }
                ToolTip.text: "WhatsApp"
                ToolTip.visible: hovered
                onClicked: panel.viewModel.openWhatsApp()
            }
            PanelIconButton {
                objectName: "panelCall"
                contentItem: AppIcon { name: "phone"; size: 20; color: AppColors.primary }
                ToolTip.text: "Call"
                ToolTip.visible: hovered
                onClicked: panel.viewModel.call(true)
            }
            PanelIconButton {
                objectName: "panelEdit"
                enabled: panel.viewModel.canUpdate
                contentItem: AppIcon { name: "edit"; size: 20; color: parent.enabled ? panel.shades.text : panel.shades.outline }
                ToolTip.text: "Edit Details"
                ToolTip.visible: hovered
                onClicked: panel.viewModel.edit()
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: panel.shades.divider }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Label { Layout.fillWidth: true; text: "Current Outstanding"; color: panel.shades.secondaryText }
            Label {
                objectName: "panelOutstanding"
                text: panel.viewModel.dueText
                font.bold: true
                font.pixelSize: 18
                color: panel.viewModel.owes ? panel.red : panel.green
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: panel.shades.divider }
        Label {
            Layout.leftMargin: 12
            Layout.topMargin: 8
            text: "HISTORY"
            font.pixelSize: 11
            font.letterSpacing: 1
            color: panel.shades.secondaryText
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: panel.viewModel.entriesState === CustomerLedgerModel.Loading
                running: visible
            }
            Label {
                anchors.centerIn: parent
                visible: panel.viewModel.entriesState === CustomerLedgerModel.Failed
                text: "Error loading transactions"
            }
            Label {
                objectName: "panelNoEntries"
                anchors.centerIn: parent
                visible: panel.viewModel.entriesState === CustomerLedgerModel.Ready && panel.viewModel.entries.count === 0
                text: "No transactions yet"
                color: panel.shades.secondaryText
            }
            ListView {
                objectName: "panelHistory"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                spacing: 4
                model: panel.viewModel.entries
                // The next page is read as the end comes into view.
                onAtYEndChanged: if (atYEnd && panel.viewModel.canLoadMore) panel.viewModel.loadMore()
                delegate: RowLayout {
                    id: item
                    required property bool purchase
                    required property string panelTitle
                    required property string panelNote
                    required property string panelAmountText
                    required property string panelWhen
                    readonly property color tint: purchase ? panel.red : panel.green
                    width: ListView.view.width
                    spacing: 8
                    Rectangle {
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        radius: 6
                        color: Qt.rgba(item.tint.r, item.tint.g, item.tint.b, 0.1)
                        AppIcon { anchors.centerIn: parent; name: item.purchase ? "add" : "remove"; size: 16; color: item.tint }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: item.panelTitle; font.bold: true; color: panel.shades.text }
                        Label { Layout.fillWidth: true; text: item.panelNote; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 11; color: panel.shades.secondaryText }
                    }
                    ColumnLayout {
                        spacing: 0
                        Label { Layout.alignment: Qt.AlignRight; text: item.panelAmountText; font.bold: true; color: item.tint }
                        Label { Layout.alignment: Qt.AlignRight; text: item.panelWhen; font.pixelSize: 10; color: panel.shades.secondaryText }
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: panel.shades.divider }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 10
            Button {
                objectName: "panelGiveUdhaar"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 0
                enabled: panel.viewModel.canCreate
                flat: true
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "remove_circle_outline"; size: 18; color: panel.red }
                    Label { text: "Give Udhaar"; color: panel.red; font.bold: true }
                }
                background: Rectangle { radius: 8; color: "transparent"; border.color: panel.red; border.width: 1.5; opacity: parent.enabled ? 1 : 0.4 }
                onClicked: panel.viewModel.giveCredit()
            }
            Button {
                objectName: "panelReceivePay"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 0
                enabled: panel.viewModel.canUpdate
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "check_circle"; size: 18; color: "white" }
                    Label { text: "Receive Pay"; color: "white"; font.bold: true }
                }
                background: Rectangle { radius: 8; color: panel.green; opacity: parent.enabled ? 1 : 0.4 }
                onClicked: panel.viewModel.receivePayment()
            }
        }
    }

    // The header's small round buttons, so four fit beside the name in a third of the page.
    component PanelIconButton: ToolButton {
        implicitWidth: 34
        implicitHeight: 34
        padding: 4
    }
}
