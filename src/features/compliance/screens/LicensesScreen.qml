import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.compliance

// "/licenses": the store's licences soonest expiry first, each with its urgency; the add sheet
// and the renewal dialog.
RegisterFrame {
    id: screen

    readonly property LicensesScreenModel viewModel: LicensesScreenModel {}
    model: viewModel
    pageTitle: "Licenses & Permits"
    addLabel: "Add License"
    notice: viewModel.notice
    onAddPressed: {
        if (!viewModel.openForm())
            return
        licenseNumber.text = ""
        licenseAuthority.text = ""
        addSheet.open()
    }

    Connections {
        target: screen.viewModel
        function onLicenseAdded() { addSheet.close() }
        function onRenewed() { renewDialog.close() }
    }

    ListView {
        objectName: "licensesList"
        anchors.fill: parent
        anchors.margins: 8
        bottomMargin: 80
        visible: screen.viewModel.status === ScreenModel.Ready
        spacing: 6
        clip: true
        model: screen.viewModel.licenses
        delegate: ItemDelegate {
            id: card
            required property var record
            objectName: "licenseCard"
            width: ListView.view.width
            background: Rectangle { radius: 12; color: screen.shades.card; border.color: screen.shades.divider }
            onClicked: {
                if (screen.viewModel.openRenewal(card.record.id))
                    renewDialog.open()
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: screen.tint(card.record.colour, 0.2)
                    Label { anchors.centerIn: parent; text: "✔"; color: card.record.colour; font.bold: true }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: card.record.typeLabel
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        color: screen.shades.text
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.record.numberText + "\n" + card.record.expiresText
                        textFormat: Text.PlainText
                        color: screen.shades.secondaryText
                    }
                }
                Label {
                    objectName: "licenseChip"
                    visible: card.record.chip.length > 0
                    text: card.record.chip
                    font.pixelSize: 10
                    font.bold: true
                    color: card.record.colour
                    padding: 6
                    background: Rectangle { radius: 8; color: screen.tint(card.record.colour, 0.1) }
                }
            }
        }
    }

    RegisterSheet {
        id: addSheet
        objectName: "addLicenseSheet"
        shades: screen.shades
        sheetTitle: "Add License"
        Label { text: "Type"; color: screen.shades.secondaryText }
        ComboBox {
            objectName: "licenseType"
            Layout.fillWidth: true
            model: screen.viewModel.typeLabels
            currentIndex: screen.viewModel.formType
            onActivated: index => screen.viewModel.chooseType(index)
        }
        TextField { id: licenseNumber; objectName: "licenseNumber"; Layout.fillWidth: true; placeholderText: "License Number" }
        TextField {
            id: licenseAuthority
            objectName: "licenseAuthority"
            Layout.fillWidth: true
            placeholderText: "Issuing Authority (optional)"
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "licenseIssue"
                Layout.fillWidth: true
                flat: true
                text: screen.viewModel.issueText
                onClicked: datePicker.showDatePicker(screen.viewModel.firstIssueDay, screen.viewModel.issueDate,
                                                     new Date(), day => screen.viewModel.pickIssueDate(day))
            }
            Button {
                objectName: "licenseExpiry"
                Layout.fillWidth: true
                flat: true
                text: screen.viewModel.expiryText
                onClicked: datePicker.showDatePicker(new Date(), screen.viewModel.expiryDate,
                                                     screen.viewModel.lastPickableDay,
                                                     day => screen.viewModel.pickExpiryDate(day))
            }
        }
        ActionButton {
            objectName: "addLicenseButton"
            Layout.fillWidth: true
            highlighted: true
            writer: screen.viewModel
            write: "addLicense"
            text: "Add License"
            onClicked: screen.viewModel.addLicense(licenseNumber.text, licenseAuthority.text)
        }
    }

    AppDialog {
        id: renewDialog
        objectName: "renewDialog"
        Material.accent: AppColors.primary
        anchors.centerIn: parent
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: screen.viewModel.renewTitle
        width: Math.min(screen.width - 32, 400)
        contentItem: ColumnLayout {
            spacing: 8
            Label { text: screen.viewModel.currentExpiryText; textFormat: Text.PlainText }
            Button {
                objectName: "renewExpiry"
                flat: true
                text: screen.viewModel.proposedExpiryText
                onClicked: datePicker.showDatePicker(new Date(), screen.viewModel.proposedExpiry,
                                                     screen.viewModel.lastPickableDay,
                                                     day => screen.viewModel.pickRenewalExpiry(day))
            }
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: renewDialog.close() }
            ActionButton {
                objectName: "renewButton"
                text: "Renew"
                highlighted: true
                writer: screen.viewModel
                write: "renewLicense"
                onClicked: screen.viewModel.renew()
            }
        }
    }

    DatePicker { id: datePicker }
}
