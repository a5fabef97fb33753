import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// The range picker dialog. showCustomDateRangePicker(firstDate, initialRange, lastDate, done)
// opens it over the page; `done` receives the range ({start, end}) or null when the user left
// without saving. A tap outside closes it with nothing.
PickerDialog {
    id: dialog

    readonly property DateRangePickerModel viewModel: DateRangePickerModel { id: picker }

    function showCustomDateRangePicker(firstDate, initialRange, lastDate, done) {
        // A range without its ends opens with nothing chosen.
        const none = new Date(NaN)
        picker.open(firstDate, initialRange && initialRange.start ? initialRange.start : none,
                    initialRange && initialRange.end ? initialRange.end : none, lastDate)
        begin(done)
    }

    pickerModel: picker
    onDismissed: picker.cancel()
    width: 360

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "rangeClose"
                contentItem: AppIcon { name: "close"; color: dialog.dark ? "#FFFFFF" : "#0F172A" }
                onClicked: picker.cancel()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    textFormat: Text.PlainText
                    text: picker.selectRangeText
                    font.pixelSize: AppTypography.scaled(11)
                    color: dialog.dark ? "#94A3B8" : "#64748B"
                }
                Label {
                    objectName: "rangeLabel"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: picker.rangeLabel
                    font.pixelSize: AppTypography.scaled(18)
                    font.weight: Font.DemiBold
                    color: dialog.dark ? "#FFFFFF" : "#0F172A"
                }
            }
            ToolButton {
                objectName: "rangeEdit"
                visible: !picker.typing
                contentItem: AppIcon { name: "edit"; size: 20; color: dialog.dark ? "#FFFFFF" : "#0F172A" }
                onClicked: picker.startTyping()
            }
            LabelButton {
                objectName: "rangeSave"
                flat: true
                text: "Save"
                enabled: picker.typing || picker.canSave
                onClicked: picker.typing ? picker.saveTyped(startField.text, endField.text) : picker.save()
            }
        }

        MonthCalendar {
            visible: !picker.typing
            Layout.fillWidth: true
            calendarModel: picker
            dark: dialog.dark
        }

        ColumnLayout {
            visible: picker.typing
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 12
            TextField {
                id: startField
                objectName: "rangeStartField"
                Layout.fillWidth: true
                placeholderText: "Start date (" + picker.typedFormatText + ")"
                text: picker.typedStart
            }
            Label {
                visible: picker.startError !== ""
                textFormat: Text.PlainText
                text: picker.startError
                color: "#DC2626"
            }
            TextField {
                id: endField
                objectName: "rangeEndField"
                Layout.fillWidth: true
                placeholderText: "End date (" + picker.typedFormatText + ")"
                text: picker.typedEnd
            }
            Label {
                visible: picker.endError !== ""
                textFormat: Text.PlainText
                text: picker.endError
                color: "#DC2626"
            }
        }
    }
}
