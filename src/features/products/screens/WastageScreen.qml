import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.permissions
import features.products

// "/wastage": the 50 latest wastage entries, latest first, and the sheet that logs one.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property WastageScreenModel viewModel: WastageScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView

    background: Rectangle { color: screen.shades.scaffold }

    header: Label {
        visible: screen.viewModel.resolved
        text: "Wastage Log"
        font.pixelSize: 20
        font.bold: true
        padding: 16
        color: screen.shades.text
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.viewModel.status === ScreenModel.Loading)
        running: visible
    }
    PermissionDeniedView {
        anchors.fill: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        message: screen.viewModel.deniedText
    }
    Label {
        objectName: "wastageNotice"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: screen.shows && screen.viewModel.notice.length > 0
        text: screen.viewModel.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: screen.shades.secondaryText
    }

    ListView {
        objectName: "wastageList"
        anchors.fill: parent
        anchors.margins: 8
        bottomMargin: 72
        visible: screen.shows && screen.viewModel.status === ScreenModel.Ready
        spacing: 6
        clip: true
        model: screen.viewModel.entries
        delegate: ItemDelegate {
            id: card
            required property var record
            width: ListView.view.width
            background: Rectangle { radius: 12; color: screen.shades.card; border.color: screen.shades.divider }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: "#FEE2E2"
                    Label { anchors.centerIn: parent; text: card.record.emoji; font.pixelSize: 18 }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: card.record.name
                        textFormat: Text.PlainText
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.record.subtitle
                        textFormat: Text.PlainText
                        color: screen.shades.secondaryText
                        elide: Text.ElideRight
                    }
                }
                Label { text: card.record.costText; font.bold: true; color: "#991B1B" }
            }
        }
    }

    RoundButton {
        objectName: "logWastageFab"
        visible: screen.shows
        enabled: screen.viewModel.canCreate
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        highlighted: true
        radius: 24
        text: "+  Log Wastage"
        leftPadding: 20
        rightPadding: 20
        onClicked: {
            if (!screen.viewModel.mayLog())
                return
            for (const field of [itemInput, quantityInput, costInput, notesInput])
                field.text = ""
            reasonPicker.currentIndex = 0
            logSheet.open()
        }
    }

    Connections {
        target: screen.viewModel
        function onLogged() { logSheet.close() }
    }

    Drawer {

        Material.accent: AppColors.primary
        id: logSheet
        objectName: "logWastageSheet"
        edge: Qt.BottomEdge
        parent: Overlay.overlay
        dragMargin: 0
        width: parent ? parent.width : 0
        height: logColumn.implicitHeight + 40
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        background: Rectangle { color: screen.shades.card }

        ColumnLayout {
            id: logColumn
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12
            Label { text: "Log Wastage"; font.pixelSize: 18; font.bold: true }
            TextField { id: itemInput; objectName: "wastageName"; Layout.fillWidth: true; placeholderText: "Ingredient Name" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                TextField {
                    id: quantityInput
                    objectName: "wastageQuantity"
                    Layout.fillWidth: true
                    placeholderText: "Quantity"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
                TextField {
                    id: costInput
                    objectName: "wastageCost"
                    Layout.fillWidth: true
                    placeholderText: "Est. Cost (₹)"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Reason"; font.pixelSize: 12; color: screen.shades.secondaryText }
                ComboBox {
                    id: reasonPicker
                    objectName: "wastageReason"
                    Layout.fillWidth: true
                    model: screen.viewModel.reasonChoices()
                }
            }
            TextField { id: notesInput; Layout.fillWidth: true; placeholderText: "Notes (optional)" }
            ActionButton {
                objectName: "logWastageButton"
                Layout.fillWidth: true
                highlighted: true
                writer: screen.viewModel
                write: "logWastage"
                dialog: logSheet
                text: screen.viewModel.submitting ? "Logging..." : "Log Wastage"
                onClicked: screen.viewModel.logWastage(itemInput.text, quantityInput.text, costInput.text,
                                                       notesInput.text, reasonPicker.currentIndex)
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
