import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import core.routing
import features.support

// "/support": the store's tickets with a status filter and "New Ticket".
Page {
    id: screen

    readonly property MyTicketsScreenModel viewModel: MyTicketsScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property var filters: [["", "All"], ["inProgress", "In Progress"], ["open", "Open"],
                                    ["closed", "Closed"], ["resolved", "Resolved"]]

    font.family: AppTypography.family
    background: Rectangle { color: screen.shades.scaffold }

    Connections {
        target: screen.viewModel
        function onTicketCreated(ticketId) {
            dialog.close()
            Navigator.push("/support/" + ticketId)
        }
        function onCreateFailed() { failure.visible = true }
    }

    header: Flow {
        padding: 8
        spacing: 8
        Repeater {
            model: screen.filters
            delegate: Button {
                id: chip
                required property var modelData
                // A status chip carries its status's colour, lightly until chosen.
                readonly property color tint: modelData[0] ? screen.viewModel.filterColour(modelData[0]) : screen.shades.outline
                objectName: "filter_" + (modelData[0] || "all")
                checkable: true
                checked: screen.viewModel.filter === modelData[0]
                text: modelData[1]
                onClicked: screen.viewModel.choose(modelData[0])
                background: Rectangle {
                    implicitWidth: 64
                    implicitHeight: 36
                    radius: 18
                    color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, chip.checked ? 0.3 : 0.08)
                    border.color: chip.tint
                    border.width: chip.checked ? 2 : 1
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Loading
        running: visible
    }
    Label {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Failed
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: screen.viewModel.status === ScreenModel.Empty
        AppIcon { Layout.alignment: Qt.AlignHCenter; visible: screen.viewModel.noTickets; name: "support_agent"; size: 64; color: "#BDBDBD" }
        Label {
            objectName: "ticketsEmpty"
            Layout.alignment: Qt.AlignHCenter
            text: screen.viewModel.noTickets ? "No support tickets yet" : screen.viewModel.emptyText
            font.pixelSize: 16
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            visible: screen.viewModel.noTickets
            text: "Tap + to create a ticket if you need help"
            color: "#9E9E9E"
        }
    }
    ListView {
        objectName: "ticketList"
        anchors.fill: parent
        anchors.margins: 12
        bottomMargin: 80
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 8
        clip: true
        model: screen.viewModel.tickets
        delegate: ItemDelegate {
            id: card
            required property var record
            objectName: "ticketCard"
            width: ListView.view.width
            onClicked: Navigator.push("/support/" + card.record.id)
            background: Rectangle {
                radius: 12
                color: screen.shades.card
                border.color: card.record.unreadStore > 0 ? AppColors.primary : screen.shades.divider
            }
            contentItem: ColumnLayout {
                spacing: 4
                RowLayout {
                    Rectangle { visible: card.record.unreadStore > 0; implicitWidth: 8; implicitHeight: 8; radius: 4; color: AppColors.primary }
                    Label {
                        Layout.fillWidth: true
                        text: card.record.subject
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.weight: card.record.unreadStore > 0 ? Font.Bold : Font.DemiBold
                    }
                    Label {
                        text: card.record.statusLabel
                        color: card.record.statusColor
                        padding: 4
                        leftPadding: 10
                        rightPadding: 10
                        background: Rectangle {
                            radius: height / 2
                            color: Qt.rgba(card.record.statusColor.r, card.record.statusColor.g, card.record.statusColor.b, 0.1)
                            border.color: card.record.statusColor
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: card.record.lastMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: screen.shades.secondaryText
                }
                RowLayout {
                    Repeater {
                        model: card.record.tags.slice(0, 2)
                        delegate: Label {
                            required property string modelData
                            text: modelData
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            padding: 2
                            background: Rectangle { radius: 4; color: screen.shades.divider }
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Label { text: card.record.age; font.pixelSize: 11; color: screen.shades.secondaryText }
                }
            }
        }
    }

    RoundButton {
        objectName: "newTicketButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: "+  New Ticket"
        highlighted: true
        onClicked: {
            category.currentIndex = screen.viewModel.categories.indexOf("general")
            subject.text = ""
            description.text = ""
            failure.visible = false
            dialog.open()
        }
    }

    AppDialog {
        id: dialog
        objectName: "newTicketDialog"
        anchors.centerIn: Overlay.overlay
        modal: true
        title: "New Support Ticket"
        width: 448
        ColumnLayout {
            width: 400
            spacing: 8
            Label { text: "Category" }
            ComboBox {
                id: category
                objectName: "ticketCategory"
                Layout.fillWidth: true
                model: screen.viewModel.categories
                displayText: screen.viewModel.categoryLabel(currentText)
                delegate: ItemDelegate {
                    required property string modelData
                    width: ListView.view ? ListView.view.width : 200
                    text: screen.viewModel.categoryLabel(modelData)
                }
            }
            TextField {
                id: subject
                objectName: "ticketSubject"
                Layout.fillWidth: true
                placeholderText: "Brief description of your issue"
                maximumLength: 100
            }
            Label { text: subject.length + "/100"; font.pixelSize: 11; Layout.alignment: Qt.AlignRight }
            TextArea {
                id: description
                objectName: "ticketDescription"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                placeholderText: "Please provide details so we can help you faster"
                wrapMode: TextEdit.Wrap
                onTextChanged: if (length > 1000) remove(1000, length)
            }
            Label { text: description.length + "/1000"; font.pixelSize: 11; Layout.alignment: Qt.AlignRight }
            Label {
                id: failure
                objectName: "ticketFailure"
                visible: false
                text: "Could not create the ticket. Please try again."
                color: "#F44336"
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: dialog.close() }
            Button {
                objectName: "ticketSubmit"
                text: "Submit"
                flat: true
                enabled: !screen.viewModel.creating
                onClicked: screen.viewModel.create(category.currentText, subject.text, description.text)
            }
        }
    }
}
