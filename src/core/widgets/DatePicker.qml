import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// The day picker dialog. showDatePicker(firstDate, initialDate, lastDate, done) opens it;
// `done` receives the chosen day's local midnight, or null on "Cancel" or a tap outside.
PickerDialog {
    id: dialog

    readonly property DatePickerModel viewModel: DatePickerModel { id: picker }

    function showDatePicker(firstDate, initialDate, lastDate, done) {
        picker.open(firstDate, initialDate, lastDate)
        begin(done)
    }

    pickerModel: picker
    onDismissed: picker.cancel()
    width: 360

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            Layout.leftMargin: 8
            textFormat: Text.PlainText
            text: picker.selectDateText
            font.pixelSize: AppTypography.scaled(11)
            color: dialog.dark ? "#94A3B8" : "#64748B"
        }
        Label {
            objectName: "dateLabel"
            Layout.leftMargin: 8
            textFormat: Text.PlainText
            text: picker.selectedLabel
            font.pixelSize: AppTypography.scaled(18)
            font.weight: Font.DemiBold
            color: dialog.dark ? "#FFFFFF" : "#0F172A"
        }
        MonthCalendar {
            Layout.fillWidth: true
            calendarModel: picker
            dark: dialog.dark
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            LabelButton {
                objectName: "dateCancel"
                flat: true
                text: "Cancel"
                onClicked: picker.cancel()
            }
            LabelButton {
                objectName: "dateOk"
                flat: true
                text: "OK"
                enabled: picker.hasSelection
                onClicked: picker.accept()
            }
        }
    }
}
