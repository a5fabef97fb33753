import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.offers

// "New offer" / "Edit offer": a discount offer's code, value, limits, validity days and happy
// hours. It closes itself after a save; an entry error or a refusal shows at its foot.
AppDialog {
    id: form

    objectName: "offerForm"
    readonly property OfferFormModel viewModel: OfferFormModel { id: vm }
    readonly property ShellPalette shades: ShellPalette { dark: form.Material.theme === Material.Dark }
    readonly property bool saving: vm.saving

    // Opens for the offer of that id, or for a new offer with "".
    function show(offerId) {
        vm.openFor(offerId)
        codeField.text = vm.startText("code")
        valueField.text = vm.startText("value")
        minField.text = vm.startText("minOrderAmount")
        maxDiscountField.text = vm.startText("maxDiscount")
        maxUsesField.text = vm.startText("maxUses")
        perCustomerField.text = vm.startText("maxUsesPerCustomer")
        startHourField.text = vm.startText("happyHourStart")
        endHourField.text = vm.startText("happyHourEnd")
        typeBox.currentIndex = vm.typeIndex
        activeSwitch.checked = vm.startActive
        happySwitch.checked = vm.startHappyHour
        content.contentY = 0
        open()
    }

    function save() {
        vm.save({
            code: codeField.text, value: valueField.text, minOrderAmount: minField.text,
            maxDiscount: maxDiscountField.text, maxUses: maxUsesField.text,
            maxUsesPerCustomer: perCustomerField.text, happyHourStart: startHourField.text,
            happyHourEnd: endHourField.text
        }, typeBox.currentIndex, activeSwitch.checked, happySwitch.checked)
    }

    title: vm.title
    modal: true
    Overlay.modal: ModalDim { dark: form.shades.dark }
    parent: Overlay.overlay
    anchors.centerIn: parent
    Material.accent: AppColors.primary
    closePolicy: form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections {
        target: vm
        function onSaved() { form.close() }
        function onFormErrorChanged() {
            if (vm.formError.length > 0)
                Qt.callLater(function() { toEnd.to = Math.max(0, content.contentHeight - content.height); toEnd.restart() })
        }
    }

    NumberAnimation { id: toEnd; target: content; property: "contentY"; duration: 200; easing.type: Easing.OutCubic }

    DatePicker { id: datePicker }

    component Heading: Label {
        Layout.topMargin: 8
        font.weight: Font.DemiBold
        color: form.shades.text
    }
    component NumberField: TextField {
        Layout.fillWidth: true
        enabled: !form.saving
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }
    // A field's label, which stays above it once something is typed.
    component FieldLabel: Label {
        Layout.topMargin: 4
        font.pixelSize: 12
        color: form.shades.secondaryText
    }
    component Hint: Label {
        Layout.fillWidth: true
        maximumLineCount: 3
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: form.shades.secondaryText
    }

    contentItem: Flickable {
        id: content
        implicitWidth: 500
        implicitHeight: Math.min(600, (form.parent ? form.parent.height : 800) * 0.65)
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        ColumnLayout {
            id: fields
            width: content.width - 16
            spacing: 8

            Heading { text: "Discount" }
            FieldLabel { text: "Offer code" }
            TextField {
                id: codeField
                objectName: "offerCode"
                Layout.fillWidth: true
                enabled: !form.saving
                inputMethodHints: Qt.ImhUppercaseOnly
                onTextEdited: {
                    const upper = text.toUpperCase()
                    if (upper !== text) {
                        const at = cursorPosition
                        text = upper
                        cursorPosition = at
                    }
                }
            }
            FieldLabel { text: "Discount type" }
            ComboBox {
                id: typeBox
                objectName: "offerType"
                Layout.fillWidth: true
                enabled: !form.saving
                model: ["Percentage", "Flat"]
            }
            FieldLabel { text: "Discount value" }
            NumberField { id: valueField; objectName: "offerValue" }
            FieldLabel { text: "Minimum spend (optional)" }
            NumberField { id: minField; objectName: "offerMinimum" }
            FieldLabel { text: "Maximum discount (optional)" }
            NumberField { id: maxDiscountField; objectName: "offerMaxDiscount" }
            FieldLabel { text: "Total usage limit (optional)" }
            NumberField { id: maxUsesField; objectName: "offerMaxUses" }
            FieldLabel { text: "Uses per customer (optional)" }
            NumberField { id: perCustomerField; objectName: "offerPerCustomer" }
            Hint { text: "Requires a selected customer at checkout." }

            Heading { text: "Validity & availability" }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "offerFrom"
                    Layout.fillWidth: true
                    flat: true
                    enabled: !form.saving
                    text: vm.fromText
                    onClicked: datePicker.showDatePicker(new Date(2020, 0, 1), vm.fromDay, new Date(2100, 0, 1),
                                                         function(day) { if (day && form.visible) vm.pickFrom(day) })
                }
                ToolButton {
                    enabled: !form.saving
                    contentItem: AppIcon { name: "clear"; size: 20; color: form.shades.text }
                    ToolTip.visible: hovered
                    ToolTip.text: "Clear start date"
                    onClicked: vm.clearFrom()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "offerUntil"
                    Layout.fillWidth: true
                    flat: true
                    enabled: !form.saving
                    text: vm.untilText
                    onClicked: datePicker.showDatePicker(new Date(2020, 0, 1), vm.untilDay, new Date(2100, 0, 1),
                                                         function(day) { if (day && form.visible) vm.pickUntil(day) })
                }
                ToolButton {
                    enabled: !form.saving
                    contentItem: AppIcon { name: "clear"; size: 20; color: form.shades.text }
                    ToolTip.visible: hovered
                    ToolTip.text: "Clear expiry date"
                    onClicked: vm.clearUntil()
                }
            }
            AppSwitch { id: activeSwitch; objectName: "offerActive"; text: "Active"; enabled: !form.saving }
            AppSwitch { id: happySwitch; objectName: "offerHappyHours"; text: "Happy hours"; enabled: !form.saving }
            Hint { text: "India Standard Time" }
            FieldLabel { visible: happySwitch.checked; text: "Start hour (0-23)" }
            NumberField {
                id: startHourField
                objectName: "offerStartHour"
                visible: happySwitch.checked
                inputMethodHints: Qt.ImhDigitsOnly
            }
            FieldLabel { visible: happySwitch.checked; text: "End hour (0-23)" }
            NumberField {
                id: endHourField
                objectName: "offerEndHour"
                visible: happySwitch.checked
                inputMethodHints: Qt.ImhDigitsOnly
            }
            Hint { visible: happySwitch.checked; text: "Overnight windows are supported." }
            Label {
                objectName: "offerError"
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
            objectName: "offerCancel"
            flat: true
            text: "Cancel"
            enabled: !form.saving
            onClicked: form.close()
        }
        ActionButton {
            objectName: "offerSave"
            flat: true
            text: form.saving ? "Saving..." : "Save offer"
            writer: vm
            write: "saveOffer"
            dialog: form
            onClicked: form.save()
        }
    }
}
