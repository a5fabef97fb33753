import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.compliance

// "/complaints": the newest fifty complaints or every active one; the add sheet, the status
// menu and deleting resolved ones.
RegisterFrame {
    id: screen

    readonly property ComplaintsScreenModel viewModel: ComplaintsScreenModel {}
    property string deleting: ""
    model: viewModel
    pageTitle: "Complaints"
    addLabel: "New Complaint"
    notice: viewModel.notice
    onAddPressed: {
        if (!viewModel.openForm())
            return
        complaintCategory.currentIndex = 0
        complaintDescription.text = ""
        complaintCustomer.text = ""
        addSheet.open()
    }
    headerActions: [
        Button {
            objectName: "complaintsFilter"
            checkable: true
            checked: !screen.viewModel.showAll
            text: screen.viewModel.showAll ? "All" : "Active Only"
            onClicked: screen.viewModel.toggleShowAll()
        }
    ]

    Connections {
        target: screen.viewModel
        function onComplaintAdded() { addSheet.close() }
    }

    ListView {
        objectName: "complaintsList"
        anchors.fill: parent
        anchors.margins: 8
        bottomMargin: 80
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 6
        clip: true
        model: screen.viewModel.complaints
        delegate: AppCard {
            id: card
            required property var record
            objectName: "complaintCard"
            width: ListView.view.width
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: screen.shades.divider
                    Label { anchors.centerIn: parent; text: card.record.glyph; textFormat: Text.PlainText }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: card.record.description
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        color: screen.shades.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.record.subtitle
                        textFormat: Text.PlainText
                        color: screen.shades.secondaryText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Button {
                    objectName: "complaintStatus"
                    flat: true
                    text: card.record.statusLabel
                    font.pixelSize: 10
                    Material.foreground: card.record.colour
                    background: Rectangle { radius: 8; color: screen.tint(card.record.colour, 0.1) }
                    onClicked: if (!card.record.resolved) statusMenu.popup()
                    Menu {
                        id: statusMenu
                        Repeater {
                            model: screen.viewModel.statusChoices
                            delegate: MenuItem {
                                required property string modelData
                                text: (modelData === card.record.status ? "✓ " : "") +
                                      screen.viewModel.statusLabelOf(modelData)
                                onTriggered: screen.viewModel.changeStatus(card.record.id, modelData)
                            }
                        }
                    }
                }
                Button {
                    objectName: "deleteComplaint"
                    visible: card.record.resolved
                    enabled: screen.viewModel.canDelete
                    flat: true
                    text: "🗑"
                    onClicked: {
                        screen.deleting = card.record.id
                        deleteDialog.open()
                    }
                }
            }
        }
    }

    RegisterSheet {
        id: addSheet
        objectName: "addComplaintSheet"
        shades: screen.shades
        sheetTitle: "New Complaint"
        Label { text: "Category"; color: screen.shades.secondaryText }
        ComboBox {
            id: complaintCategory
            objectName: "complaintCategory"
            Layout.fillWidth: true
            model: screen.viewModel.categoryChoices
        }
        TextArea {
            id: complaintDescription
            objectName: "complaintDescription"
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            placeholderText: "Description"
            wrapMode: TextEdit.Wrap
        }
        TextField {
            id: complaintCustomer
            objectName: "complaintCustomer"
            Layout.fillWidth: true
            placeholderText: "Customer Name (optional)"
        }
        ActionButton {
            objectName: "submitComplaint"
            Layout.fillWidth: true
            highlighted: true
            writer: screen.viewModel
            write: "addComplaint"
            text: "Submit Complaint"
            onClicked: screen.viewModel.addComplaint(complaintCategory.currentIndex, complaintDescription.text,
                                                     complaintCustomer.text)
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteComplaintDialog"
        Material.accent: AppColors.primary
        anchors.centerIn: parent
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Delete Complaint"
        width: Math.min(screen.width - 32, 400)
        contentItem: Label { text: "Are you sure you want to delete this complaint?"; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: deleteDialog.close() }
            Button {
                objectName: "confirmDeleteComplaint"
                text: "Delete"
                highlighted: true
                onClicked: {
                    deleteDialog.close()
                    screen.viewModel.deleteComplaint(screen.deleting)
                }
            }
        }
    }
}
