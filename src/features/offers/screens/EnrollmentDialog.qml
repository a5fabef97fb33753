import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.offers

// "Customer loyalty enrollment": a credit customer joins the programme, or an enrolment's
// consent and birthday change; its customer and referrer stay as they were.
AppDialog {
    id: form

    objectName: "enrollmentDialog"
    readonly property EnrollmentDialogModel viewModel: EnrollmentDialogModel { id: vm }
    readonly property ShellPalette shades: ShellPalette { dark: form.Material.theme === Material.Dark }
    readonly property bool saving: vm.saving

    // Opens for that customer, or with none chosen for "".
    function show(customerId) {
        vm.openFor(customerId)
        customerBox.currentIndex = -1
        for (let i = 0; i < vm.choices.length; ++i)
            if (vm.choices[i].id === vm.startCustomer)
                customerBox.currentIndex = i
        consentSwitch.checked = vm.startConsent
        monthField.text = vm.startMonth
        dayField.text = vm.startDay
        referrerField.text = vm.startReferrer
        open()
    }

    title: "Customer loyalty enrollment"
    modal: true
    Overlay.modal: ModalDim { dark: form.shades.dark }
    parent: Overlay.overlay
    anchors.centerIn: parent
    Material.accent: AppColors.primary
    closePolicy: form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections {
        target: vm
        function onSaved() { form.close() }
    }

    contentItem: Flickable {
        id: content
        implicitWidth: 440
        implicitHeight: Math.min(fields.implicitHeight, 480)
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields
            width: content.width
            spacing: 8

            Label { text: "Customer"; color: form.shades.secondaryText }
            ComboBox {
                id: customerBox
                objectName: "enrollmentCustomer"
                Layout.fillWidth: true
                enabled: !form.saving && !vm.existing
                model: vm.choices
                textRole: "text"
                valueRole: "id"
                displayText: currentIndex < 0 ? "" : currentText
            }
            AppSwitch {
                id: consentSwitch
                objectName: "enrollmentConsent"
                Layout.fillWidth: true
                enabled: !form.saving
                text: "Customer consented to marketing"
            }
            Label {
                Layout.fillWidth: true
                text: "Only enable after receiving explicit permission."
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: form.shades.secondaryText
            }
            Label { text: "Birthday month (0 = not provided)"; font.pixelSize: 12; color: form.shades.secondaryText }
            TextField {
                id: monthField
                objectName: "enrollmentMonth"
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            Label { text: "Birthday day (0 = not provided)"; font.pixelSize: 12; color: form.shades.secondaryText }
            TextField {
                id: dayField
                objectName: "enrollmentDay"
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
            Label { text: "Referrer customer ID (optional)"; font.pixelSize: 12; color: form.shades.secondaryText }
            TextField {
                id: referrerField
                objectName: "enrollmentReferrer"
                Layout.fillWidth: true
                enabled: !form.saving && !vm.existing
            }
            Label {
                objectName: "enrollmentError"
                Layout.fillWidth: true
                visible: vm.formError.length > 0
                text: vm.formError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Material.color(Material.Red)
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "enrollmentCancel"
            flat: true
            text: "Cancel"
            enabled: !form.saving
            onClicked: form.close()
        }
        ActionButton {
            objectName: "enrollmentSave"
            flat: true
            text: form.saving ? "Saving..." : "Save"
            writer: vm
            write: "saveEnrollment"
            dialog: form
            onClicked: vm.save(customerBox.currentIndex < 0 ? "" : customerBox.currentValue, consentSwitch.checked,
                                  monthField.text, dayField.text, referrerField.text)
        }
    }
}
