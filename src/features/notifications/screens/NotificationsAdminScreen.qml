import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.notifications

// "/super-admin/notifications": the composer and the history of sent notifications.
Page {
    id: screen

    readonly property NotificationsAdminScreenModel viewModel: NotificationsAdminScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property color accent: "#5E35B1"

    font.family: AppTypography.family
    background: Rectangle { color: screen.shades.scaffold }

    Connections {
        target: screen.viewModel
        function onSent() { tabs.currentIndex = 1 }
    }

    header: ColumnLayout {
        spacing: 0
        ConsolePageHeader {
            Layout.fillWidth: true
            title: "Notifications Manager"
            refreshable: false
        }
        TabBar {
            id: tabs
            Layout.fillWidth: true
            onCurrentIndexChanged: if (currentIndex === 1) screen.viewModel.clearForm()
            TabButton {
                objectName: "composeTab"
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    AppIcon { name: "send"; size: 18; color: screen.accent }
                    Label { text: "Compose" }
                    Item { Layout.fillWidth: true }
                }
            }
            TabButton {
                objectName: "historyTab"
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    AppIcon { name: "history"; size: 18; color: screen.accent }
                    Label { text: "History" }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }

    component SectionCard: AppCard {
        id: card
        property string icon: ""
        property string heading: ""
        property string subtitle: ""
        property color tint: "#EDE7F6"
        default property alias content: body.data
        Layout.fillWidth: true
        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            RowLayout {
                spacing: 10
                Rectangle {
                    implicitWidth: 36; implicitHeight: 36; radius: 8; color: card.tint
                    AppIcon { anchors.centerIn: parent; name: card.icon; size: 20; color: screen.accent }
                }
                ColumnLayout {
                    spacing: 0
                    Label { text: card.heading; font.bold: true }
                    Label { text: card.subtitle; font.pixelSize: 12; color: "#757575" }
                }
            }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                spacing: 8
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex

        Flickable {
            id: composer
            objectName: "composer"
            contentHeight: form.implicitHeight + 32
            clip: true
            ColumnLayout {
                id: form
                x: 16
                y: 16
                width: Math.min(composer.width - 32, 760)
                spacing: 16

                SectionCard {
                    icon: "bolt"
                    heading: "Quick Templates"
                    subtitle: "Tap to auto-fill the form"
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: screen.viewModel.templates
                            delegate: Button {
                                id: chip
                                required property var modelData
                                required property int index
                                readonly property bool lit: screen.viewModel.templateIndex === index
                                objectName: "template_" + modelData.label
                                flat: true
                                onClicked: screen.viewModel.applyTemplate(index)
                                background: Rectangle {
                                    radius: height / 2
                                    color: chip.lit ? screen.accent : Qt.rgba(0.37, 0.21, 0.69, 0.1)
                                }
                                contentItem: RowLayout {
                                    spacing: 4
                                    AppIcon { name: chip.modelData.icon; size: 16; color: chip.lit ? "white" : screen.accent }
                                    Label { text: chip.modelData.label; color: chip.lit ? "white" : screen.accent }
                                }
                            }
                        }
                    }
                }

                SectionCard {
                    icon: "tune"
                    heading: "Configuration"
                    subtitle: "Choose type and audience"
                    Label { text: "Notification Type"; font.pixelSize: 12; font.weight: Font.DemiBold }
                    RowLayout {
                        spacing: 0
                        Repeater {
                            model: screen.viewModel.typeLabels
                            delegate: Button {
                                required property string modelData
                                required property int index
                                objectName: "type_" + modelData
                                Layout.fillWidth: true
                                checkable: true
                                checked: screen.viewModel.typeIndex === index
                                highlighted: checked
                                text: modelData
                                onClicked: screen.viewModel.typeIndex = index
                            }
                        }
                    }
                    Label { text: "Send To"; font.pixelSize: 12; font.weight: Font.DemiBold }
                    RowLayout {
                        spacing: 0
                        Repeater {
                            model: [["all", "All Users"], ["selected", "Selected"]]
                            delegate: Button {
                                required property var modelData
                                objectName: "audience_" + modelData[0]
                                Layout.fillWidth: true
                                checkable: true
                                checked: screen.viewModel.audience === modelData[0]
                                highlighted: checked
                                text: modelData[1]
                                onClicked: screen.viewModel.audience = modelData[0]
                            }
                        }
                    }
                    AppCard {
                        Layout.fillWidth: true
                        outline: screen.shades.divider
                        visible: screen.viewModel.audience === "selected"
                        ColumnLayout {
                            anchors.fill: parent
                            RowLayout {
                                AppIcon { name: "people"; size: 20; color: screen.accent }
                                Label {
                                    objectName: "selectionText"
                                    Layout.fillWidth: true
                                    text: screen.viewModel.selectionText
                                }
                                Button {
                                    objectName: "pickUsers"
                                    text: "Pick"
                                    onClicked: picker.open()
                                }
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 6
                                Repeater {
                                    model: screen.viewModel.selectedChips
                                    delegate: Button {
                                        required property var modelData
                                        flat: true
                                        onClicked: screen.viewModel.removeSelected(modelData.id)
                                        background: Rectangle { radius: height / 2; color: screen.shades.divider }
                                        contentItem: RowLayout {
                                            spacing: 4
                                            Label { text: modelData.name; textFormat: Text.PlainText; font.pixelSize: 12 }
                                            AppIcon { name: "close"; size: 14 }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                SectionCard {
                    icon: "edit"
                    heading: "Compose Message"
                    subtitle: "Write your notification content"
                    Label { text: "Title"; font.pixelSize: 12; font.weight: Font.DemiBold }
                    TextField {
                        id: titleField
                        objectName: "notificationTitle"
                        Layout.fillWidth: true
                        placeholderText: "e.g. New Feature Available!"
                        text: screen.viewModel.title
                        onTextEdited: screen.viewModel.title = text
                    }
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: titleField.length + "/" + screen.viewModel.titleLimit
                        font.pixelSize: 11
                        color: titleField.length > screen.viewModel.titleLimit ? "#C62828" : "#757575"
                    }
                    Label { text: "Message"; font.pixelSize: 12; font.weight: Font.DemiBold }
                    TextArea {
                        id: messageField
                        objectName: "notificationMessage"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 120
                        placeholderText: "Write your notification message here..."
                        wrapMode: TextEdit.Wrap
                        text: screen.viewModel.message
                        onTextChanged: if (text !== screen.viewModel.message) screen.viewModel.message = text
                    }
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: messageField.length + "/" + screen.viewModel.messageLimit
                        font.pixelSize: 11
                        color: messageField.length > screen.viewModel.messageLimit ? "#C62828" : "#757575"
                    }
                }

                Button {
                    objectName: "sendNotification"
                    Layout.fillWidth: true
                    highlighted: true
                    enabled: !screen.viewModel.sending
                    onClicked: screen.viewModel.send()
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        AppIcon { visible: !screen.viewModel.sending; name: "send"; size: 18; color: "white" }
                        BusyIndicator {
                            visible: screen.viewModel.sending
                            running: visible
                            implicitWidth: 18
                            implicitHeight: 18
                        }
                        Label { text: screen.viewModel.sending ? "Sending..." : "Send Notification"; color: "white" }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
        }

        Item {
            BusyIndicator {
                anchors.centerIn: parent
                visible: screen.viewModel.historyStatus === ScreenModel.Loading
                running: visible
            }
            Label {
                objectName: "historyError"
                anchors.centerIn: parent
                visible: screen.viewModel.historyStatus === ScreenModel.Failed
                text: screen.viewModel.historyError
                textFormat: Text.PlainText
                color: "#C62828"
            }
            ColumnLayout {
                anchors.centerIn: parent
                visible: screen.viewModel.historyStatus === ScreenModel.Empty
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "notifications"; size: 56; color: "#BDBDBD" }
                Label { objectName: "historyEmpty"; text: "No notifications sent yet"; color: "#757575" }
            }
            ListView {
                objectName: "historyList"
                anchors.fill: parent
                anchors.margins: 12
                visible: screen.viewModel.historyStatus === ScreenModel.Ready
                spacing: 8
                clip: true
                model: screen.viewModel.history
                delegate: AppCard {
                    id: entry
                    required property var record
                    objectName: "historyCard"
                    width: ListView.view.width
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                padding: 4
                                leftPadding: 8
                                rightPadding: 8
                                text: entry.record.type
                                textFormat: Text.PlainText
                                font.pixelSize: 10
                                font.bold: true
                                color: entry.record.typeColor
                                background: Rectangle { radius: 6; color: Qt.lighter(entry.record.typeColor, 1.8); opacity: 0.5 }
                                leftInset: 0
                            }
                            AppIcon { name: entry.record.typeIcon; size: 16; color: entry.record.typeColor }
                            Label {
                                Layout.fillWidth: true
                                text: entry.record.title
                                textFormat: Text.PlainText
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label { text: entry.record.target; textFormat: Text.PlainText; font.pixelSize: 11 }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: entry.record.body
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: screen.shades.secondaryText
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            AppIcon { name: "person"; size: 14; color: "#757575" }
                            Label { text: entry.record.sentBy; textFormat: Text.PlainText; font.pixelSize: 11 }
                            AppIcon { name: "group"; size: 14; color: "#757575" }
                            Label {
                                objectName: "historyRecipients"
                                text: entry.record.recipients
                                font.pixelSize: 11
                                font.weight: entry.record.reached ? Font.DemiBold : Font.Normal
                                color: entry.record.reached ? "#2E7D32" : "#9E9E9E"
                            }
                            Item { Layout.fillWidth: true }
                            AppIcon { name: "schedule"; size: 14; color: "#757575" }
                            Label { text: entry.record.date; font.pixelSize: 11; color: "#757575" }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: picker
        objectName: "userPicker"
        anchors.centerIn: Overlay.overlay
        modal: true
        width: Math.min(548, screen.width - 32)
        padding: 16
        Loader {
            id: pickerBody
            active: picker.visible
            width: parent.width
            sourceComponent: ColumnLayout {
                readonly property UserPickerModel picking: UserPickerModel { initialSelection: screen.viewModel.selectedIds }
                spacing: 8
                RowLayout {
                    AppIcon { name: "people"; size: 22; color: screen.accent }
                    Label { Layout.fillWidth: true; text: "Select Users"; font.bold: true; font.pixelSize: 18 }
                    Label { objectName: "pickerCount"; text: picking.selectionCount + " selected"; color: "#757575" }
                }
                TextField {
                    objectName: "pickerSearch"
                    Layout.fillWidth: true
                    placeholderText: "Search by name, email, or restaurant..."
                    onTextEdited: picking.search(text)
                }
                RowLayout {
                    Button { objectName: "pickerSelectAll"; text: "Select All"; flat: true; onClicked: picking.selectAll() }
                    Button { objectName: "pickerClearAll"; text: "Clear All"; flat: true; onClicked: picking.clearAll() }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: screen.shades.divider }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(400, screen.height - 300)
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: picking.status === ScreenModel.Loading
                        running: visible
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: picking.status === ScreenModel.Empty
                        text: "No users found"
                        color: "#757575"
                    }
                    ListView {
                        objectName: "pickerList"
                        anchors.fill: parent
                        clip: true
                        visible: picking.status === ScreenModel.Ready
                        model: picking.shown
                        delegate: ItemDelegate {
                            required property var modelData
                            objectName: "pickerRow"
                            width: ListView.view.width
                            onClicked: picking.toggle(modelData.id)
                            contentItem: RowLayout {
                                spacing: 10
                                Rectangle {
                                    implicitWidth: 32; implicitHeight: 32; radius: 16; color: "#EDE7F6"
                                    Label { anchors.centerIn: parent; text: modelData.initial; color: screen.accent; font.bold: true }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label { Layout.fillWidth: true; text: modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight }
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.email
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.pixelSize: 11
                                        color: "#757575"
                                    }
                                }
                                CheckBox {
                                    checked: modelData.selected
                                    onClicked: picking.toggle(modelData.id)
                                }
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    Button { text: "Cancel"; flat: true; onClicked: picker.close() }
                    Button {
                        objectName: "pickerConfirm"
                        text: "Confirm (" + picking.selectionCount + ")"
                        highlighted: true
                        onClicked: {
                            screen.viewModel.setSelection(picking.selection, picking.selectedNames())
                            picker.close()
                        }
                    }
                }
            }
        }
    }

    SnackBar {
        objectName: "composerSnackBar"
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }
}
