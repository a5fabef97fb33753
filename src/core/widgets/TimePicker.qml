import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// The time picker dialog: hour, minute and AM/PM wheels. showTimePicker(initialTime, done)
// opens it; `done` receives the time of day, or null on "Cancel" or a tap outside.
PickerDialog {
    id: dialog

    readonly property TimePickerModel viewModel: TimePickerModel { id: picker }

    function showTimePicker(initialTime, done) {
        picker.open(initialTime)
        hours.currentIndex = picker.hour12 % 12
        minutes.currentIndex = picker.minute
        half.currentIndex = picker.pm ? 1 : 0
        begin(done)
    }

    pickerModel: picker
    onDismissed: picker.cancel()
    width: 320

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            Layout.leftMargin: 8
            textFormat: Text.PlainText
            text: "Select time"
            font.pixelSize: AppTypography.scaled(11)
            color: dialog.dark ? "#94A3B8" : "#64748B"
        }
        Label {
            objectName: "timeLabel"
            Layout.leftMargin: 8
            textFormat: Text.PlainText
            text: picker.label
            font.pixelSize: AppTypography.scaled(24)
            font.weight: Font.DemiBold
            color: dialog.dark ? "#FFFFFF" : "#0F172A"
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Tumbler {
                id: hours
                objectName: "timeHours"
                model: 12
                visibleItemCount: 3
                delegate: Label {
                    required property int index
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: index === 0 ? "12" : String(index)
                    font.pixelSize: AppTypography.scaled(20)
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
                }
                onCurrentIndexChanged: picker.hour12 = currentIndex === 0 ? 12 : currentIndex
            }
            Label { text: ":"; font.pixelSize: AppTypography.scaled(20) }
            Tumbler {
                id: minutes
                objectName: "timeMinutes"
                model: 60
                visibleItemCount: 3
                delegate: Label {
                    required property int index
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: index < 10 ? "0" + index : String(index)
                    font.pixelSize: AppTypography.scaled(20)
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
                }
                onCurrentIndexChanged: picker.minute = currentIndex
            }
            Tumbler {
                id: half
                objectName: "timeHalf"
                model: ["AM", "PM"]
                visibleItemCount: 3
                wrap: false
                delegate: Label {
                    required property int index
                    required property var modelData
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: modelData
                    font.pixelSize: AppTypography.scaled(18)
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
                }
                onCurrentIndexChanged: picker.pm = currentIndex === 1
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            LabelButton {
                objectName: "timeCancel"
                flat: true
                text: "Cancel"
                onClicked: picker.cancel()
            }
            LabelButton {
                objectName: "timeOk"
                flat: true
                text: "OK"
                onClicked: picker.accept()
            }
        }
    }
}
