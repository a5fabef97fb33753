import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.compliance

// "/events": upcoming or all bookings under a status filter; the booking form and deleting.
RegisterFrame {
    id: screen

    readonly property EventsScreenModel viewModel: EventsScreenModel {}
    property var deleting: null
    model: viewModel
    pageTitle: "Reservation & Events"
    addLabel: "New Event"
    notice: viewModel.notice
    onAddPressed: openForm("")

    function openForm(id: string) {
        if (!viewModel.openForm(id))
            return
        eventName.text = viewModel.formName
        eventClient.text = viewModel.formClient
        eventPhone.text = viewModel.formPhone
        eventGuests.text = viewModel.formGuests
        eventPrice.text = viewModel.formPrice
        eventAdvance.text = viewModel.formAdvance
        eventInstructions.text = viewModel.formInstructions
        eventStatus.currentIndex = viewModel.formStatusChoice
        formDialog.open()
    }

    Connections {
        target: screen.viewModel
        function onEventSaved() { formDialog.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flow {
            objectName: "eventFilters"
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 8
            Button {
                objectName: "filterAllStatuses"
                checkable: true
                checked: screen.viewModel.statusFilter.length === 0
                text: "All Statuses"
                onClicked: screen.viewModel.filterStatus("")
            }
            Repeater {
                model: screen.viewModel.statuses
                delegate: Button {
                    id: chip
                    required property string modelData
                    objectName: "filter-" + modelData
                    checkable: true
                    checked: screen.viewModel.statusFilter === modelData
                    text: (checked ? "✓ " : "") + screen.viewModel.statusLabel(modelData)
                    Material.foreground: screen.viewModel.statusTextColour(modelData)
                    background: Rectangle { radius: 8; color: screen.viewModel.statusBackground(chip.modelData) }
                    onClicked: screen.viewModel.filterStatus(chip.checked ? modelData : "")
                }
            }
            Button {
                objectName: "eventsListChip"
                checkable: true
                checked: screen.viewModel.showAll
                text: screen.viewModel.showAll ? "All" : "Upcoming"
                onClicked: screen.viewModel.toggleShowAll()
            }
        }

        ListView {
            objectName: "eventsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 8
            bottomMargin: 88
            visible: screen.viewModel.status === ScreenModel.Ready
            spacing: 12
            clip: true
            model: screen.viewModel.events
            delegate: AppCard {
                id: card
                required property var record
                property bool expanded: false
                objectName: "eventCard"
                width: ListView.view.width
                contentItem: ColumnLayout {
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Label { text: "📅"; font.pixelSize: 20; color: card.record.past ? "grey" : "#2196F3"; opacity: card.record.past ? 0.5 : 1 }
                        ColumnLayout {
                            spacing: 2
                            RowLayout {
                                Label {
                                    text: card.record.name
                                    textFormat: Text.PlainText
                                    font.weight: Font.DemiBold
                                    color: screen.shades.text
                                    elide: Text.ElideRight
                                    Layout.maximumWidth: card.width * 0.5
                                }
                                Label {
                                    objectName: "eventStatusChip"
                                    text: card.record.statusLabel
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: card.record.statusText
                                    padding: 4
                                    background: Rectangle { radius: 6; color: card.record.statusBackground }
                                }
                            }
                            Label {
                                text: card.record.subtitle
                                textFormat: Text.PlainText
                                color: screen.shades.secondaryText
                            }
                        }
                        Item { Layout.fillWidth: true }
                        ToolButton {
                            objectName: "editEvent"
                            visible: screen.viewModel.canUpdate
                            text: "✎"
                            ToolTip.visible: hovered
                            ToolTip.text: "Edit Event"
                            onClicked: screen.openForm(card.record.id)
                        }
                        ToolButton {
                            objectName: "deleteEvent"
                            visible: screen.viewModel.canDelete
                            text: "🗑"
                            ToolTip.visible: hovered
                            ToolTip.text: "Delete Event"
                            onClicked: {
                                if (!screen.viewModel.mayDelete())
                                    return
                                screen.deleting = card.record
                                deleteDialog.open()
                            }
                        }
                        ToolButton {
                            objectName: "expandEvent"
                            text: card.expanded ? "▲" : "▼"
                            onClicked: card.expanded = !card.expanded
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: card.expanded
                        spacing: 4
                        Label {
                            text: "👤 " + card.record.clientName + "\n" + card.record.clientPhone
                            textFormat: Text.PlainText
                            color: screen.shades.text
                        }
                        Rectangle {
                            visible: card.record.menuHeading.length > 0
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: screen.shades.divider
                        }
                        Label {
                            visible: card.record.menuHeading.length > 0
                            text: card.record.menuHeading
                            font.weight: Font.DemiBold
                            color: screen.shades.text
                        }
                        Repeater {
                            model: card.record.menu
                            delegate: RowLayout {
                                id: menuLine
                                required property var modelData
                                Layout.fillWidth: true
                                Label {
                                    Layout.fillWidth: true
                                    text: menuLine.modelData.name
                                    textFormat: Text.PlainText
                                    color: screen.shades.text
                                }
                                Label { text: menuLine.modelData.quantity; color: screen.shades.secondaryText }
                            }
                        }
                        Label {
                            visible: card.record.instructions.length > 0
                            Layout.fillWidth: true
                            text: card.record.instructions
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: screen.shades.secondaryText
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                objectName: "eventTotal"
                                Layout.fillWidth: true
                                text: card.record.totalText
                                font.bold: true
                                color: screen.shades.text
                            }
                            Label {
                                objectName: "eventDue"
                                visible: card.record.dueText.length > 0
                                text: card.record.dueText
                                color: "#F44336"
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: formDialog
        objectName: "eventFormDialog"
        Material.accent: AppColors.primary
        anchors.centerIn: parent
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Reservation & Events"
        width: Math.min(screen.width - 32, 452)
        height: Math.min(screen.height - 32, implicitHeight)
        contentItem: Flickable {
            implicitHeight: formColumn.implicitHeight
            contentHeight: formColumn.implicitHeight
            clip: true
            ColumnLayout {
                id: formColumn
                width: parent.width
                spacing: 8
                Label { text: screen.viewModel.formHeading; font.pixelSize: 16; font.bold: true }
                TextField { id: eventName; objectName: "eventName"; Layout.fillWidth: true; placeholderText: "Event Name" }
                Button {
                    objectName: "eventDate"
                    flat: true
                    text: screen.viewModel.formDateText
                    onClicked: datePicker.showDatePicker(screen.viewModel.firstEventDay, screen.viewModel.formDate,
                                                         screen.viewModel.lastEventDay,
                                                         day => screen.viewModel.pickDate(day))
                }
                TextField { id: eventClient; objectName: "eventClient"; Layout.fillWidth: true; placeholderText: "Client Name" }
                TextField {
                    id: eventPhone
                    objectName: "eventPhone"
                    Layout.fillWidth: true
                    placeholderText: "Client Phone"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                }
                TextField {
                    id: eventGuests
                    objectName: "eventGuests"
                    Layout.fillWidth: true
                    placeholderText: "Guest Count"
                    inputMethodHints: Qt.ImhDigitsOnly
                }
                TextField {
                    id: eventPrice
                    objectName: "eventPrice"
                    Layout.fillWidth: true
                    placeholderText: "Per Plate Price (₹)"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
                TextField {
                    id: eventAdvance
                    objectName: "eventAdvance"
                    Layout.fillWidth: true
                    placeholderText: "Advance Paid (₹)"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
                Label { visible: screen.viewModel.editing; text: "Event Status"; color: screen.shades.secondaryText }
                ComboBox {
                    id: eventStatus
                    objectName: "eventStatus"
                    visible: screen.viewModel.editing
                    Layout.fillWidth: true
                    model: ["Active (automatic)", "Completed", "Cancelled"]
                    onActivated: index => screen.viewModel.chooseFormStatus(index)
                }
                Label {
                    visible: screen.viewModel.editing
                    Layout.fillWidth: true
                    text: "Active: Enquired without advance, Confirmed with advance."
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    font.pixelSize: 12
                    color: screen.shades.secondaryText
                }
                TextArea {
                    id: eventInstructions
                    objectName: "eventInstructions"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    placeholderText: "Special Instructions (optional)"
                    wrapMode: TextEdit.Wrap
                }
            }
        }
        footer: DialogButtonBox {
            background: null
            Button {
                text: "Cancel"
                flat: true
                enabled: !screen.viewModel.saving
                onClicked: formDialog.close()
            }
            ActionButton {
                objectName: "saveEvent"
                text: screen.viewModel.submitText
                highlighted: true
                writer: screen.viewModel
                write: "saveEvent"
                onClicked: screen.viewModel.submit(eventName.text, eventClient.text, eventPhone.text, eventGuests.text,
                                                   eventPrice.text, eventAdvance.text, eventInstructions.text)
            }
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteEventDialog"
        Material.accent: AppColors.primary
        anchors.centerIn: parent
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Delete Event?"
        width: Math.min(screen.width - 32, 400)
        contentItem: Label {
            text: screen.deleting ? screen.viewModel.deleteQuestion(screen.deleting.name) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: deleteDialog.close() }
            Button {
                objectName: "confirmDeleteEvent"
                text: "Delete"
                highlighted: true
                onClicked: {
                    deleteDialog.close()
                    screen.viewModel.deleteEvent(screen.deleting.id)
                }
            }
        }
    }

    DatePicker { id: datePicker }
}
