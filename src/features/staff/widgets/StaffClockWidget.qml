import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff

// The signed-in PIN staff member's clock card above the page, in the phone and tablet shells.
// Nothing at all while nobody is signed in.
Item {
    id: card

    readonly property StaffClockWidgetModel viewModel: StaffClockWidgetModel {}
    readonly property ShellPalette shades: ShellPalette { dark: card.Material.theme === Material.Dark }
    readonly property color green: "#16A34A"
    readonly property color red: "#DC2626"

    implicitHeight: viewModel.shown ? frame.implicitHeight + 16 : 0
    visible: viewModel.shown

    AppCard {
        id: frame
        objectName: "clockCard"
        padding: 0
        anchors.fill: parent
        anchors.margins: 8
        implicitHeight: body.implicitHeight + 24
        color: card.viewModel.clockedIn ? Qt.rgba(0.09, 0.64, 0.29, 0.10) : card.shades.card

        BusyIndicator {
            anchors.centerIn: parent
            visible: running
            running: card.viewModel.loading
        }

        ColumnLayout {
            id: body
            visible: !card.viewModel.loading
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Rectangle {
                    width: 10; height: 10; radius: 5
                    color: card.viewModel.clockedIn ? card.green : "#9E9E9E"
                }
                Label {
                    objectName: "clockStatus"
                    Layout.fillWidth: true
                    text: card.viewModel.clockedIn ? "Clocked In" : "Not Clocked In"
                    font.bold: true
                    color: card.viewModel.clockedIn ? card.green : card.shades.text
                }
                Rectangle {
                    radius: 10
                    color: card.shades.scaffold
                    implicitWidth: todayLabel.implicitWidth + 16
                    implicitHeight: todayLabel.implicitHeight + 6
                    Label {
                        id: todayLabel
                        objectName: "todayPill"
                        anchors.centerIn: parent
                        text: card.viewModel.todayText
                        font.pixelSize: 12
                        color: card.shades.text
                    }
                }
            }
            RowLayout {
                visible: card.viewModel.clockedIn
                spacing: 6
                AppIcon { name: "timer"; size: 16; color: card.shades.secondaryText }
                Label {
                    objectName: "sinceText"
                    text: card.viewModel.sinceText
                    color: card.shades.secondaryText
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: card.viewModel.clockedIn && card.viewModel.address !== ""
                spacing: 6
                AppIcon { name: "location_on"; size: 16; color: card.shades.secondaryText }
                Label {
                    Layout.fillWidth: true
                    text: card.viewModel.address
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: card.shades.secondaryText
                }
            }
            Label {
                objectName: "sessionsText"
                visible: text !== ""
                text: card.viewModel.sessionsText
                font.pixelSize: 12
                color: card.shades.secondaryText
            }
            Button {
                objectName: "clockButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                enabled: !card.viewModel.busy
                Material.background: card.viewModel.clockedIn ? card.red : card.green
                Material.foreground: "white"
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        visible: running
                        running: card.viewModel.busy
                        implicitWidth: 20
                        implicitHeight: 20
                        Material.accent: "white"
                    }
                    AppIcon {
                        visible: !card.viewModel.busy
                        name: card.viewModel.clockedIn ? "logout" : "login"
                        size: 20
                        color: "white"
                    }
                    Label {
                        text: card.viewModel.clockedIn ? "Clock Out" : "Clock In"
                        color: "white"
                        font.bold: true
                    }
                    Item { Layout.fillWidth: true }
                }
                onClicked: {
                    if (card.viewModel.clockedIn)
                        confirm.open()
                    else
                        card.viewModel.clockAction()
                }
            }
        }
    }

    AppDialog {
        id: confirm
        objectName: "clockOutDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Clock Out"
        Label {
            text: card.viewModel.clockOutQuestion
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: "Clock Out"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: card.viewModel.clockAction()
    }

    SnackBar {
        host: card.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
