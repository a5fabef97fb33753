import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// The month grid of the pickers: arrows round the month's title, the Sunday-first weekday row
// and one cell per day. A tap hands the day to `calendarModel.tapDay`.
ColumnLayout {
    id: calendar

    required property MonthCalendarModel calendarModel
    property bool dark: false
    readonly property color textColor: dark ? "#FFFFFF" : "#0F172A"
    readonly property color mutedColor: dark ? "#64748B" : "#CBD5E1"
    readonly property real cellSize: 44

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        ToolButton {
            objectName: "calendarPrev"
            enabled: calendar.calendarModel.canGoPrev
            contentItem: AppIcon { name: "chevron_left"; color: parent.enabled ? calendar.textColor : calendar.mutedColor }
            onClicked: calendar.calendarModel.prevMonth()
        }
        Label {
            objectName: "calendarTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: calendar.calendarModel.monthTitle
            color: calendar.textColor
            font.pixelSize: AppTypography.scaled(16)
            font.weight: Font.DemiBold
        }
        ToolButton {
            objectName: "calendarNext"
            enabled: calendar.calendarModel.canGoNext
            contentItem: AppIcon { name: "chevron_right"; color: parent.enabled ? calendar.textColor : calendar.mutedColor }
            onClicked: calendar.calendarModel.nextMonth()
        }
    }

    Grid {
        Layout.alignment: Qt.AlignHCenter
        columns: 7
        Repeater {
            model: calendar.calendarModel.weekdays
            Label {
                required property string modelData
                width: calendar.cellSize
                height: 28
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: modelData
                color: calendar.dark ? "#94A3B8" : "#64748B"
                font.pixelSize: AppTypography.scaled(12)
                font.weight: Font.DemiBold
            }
        }
    }

    Grid {
        objectName: "calendarDays"
        Layout.alignment: Qt.AlignHCenter
        columns: 7
        Repeater {
            model: calendar.calendarModel.cells
            Item {
                id: cell
                required property var modelData
                readonly property int day: modelData.day
                readonly property bool marked: day > 0 && (modelData.isStart || modelData.isEnd)
                width: calendar.cellSize
                height: calendar.cellSize

                readonly property color band: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.25)
                Rectangle {
                    visible: cell.day > 0 && cell.modelData.inRange
                    anchors.fill: parent
                    anchors.topMargin: 4
                    anchors.bottomMargin: 4
                    color: cell.band
                }
                Rectangle {
                    visible: cell.day > 0 && cell.modelData.bandRight
                    x: parent.width / 2; width: parent.width / 2
                    y: 4; height: parent.height - 8
                    color: cell.band
                }
                Rectangle {
                    visible: cell.day > 0 && cell.modelData.bandLeft
                    width: parent.width / 2
                    y: 4; height: parent.height - 8
                    color: cell.band
                }
                Rectangle {
                    visible: cell.marked
                    anchors.centerIn: parent
                    width: parent.height - 8; height: width; radius: width / 2
                    color: AppColors.primary
                }
                Label {
                    visible: cell.day > 0
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: cell.day
                    color: cell.marked ? "#FFFFFF" : cell.modelData.disabled ? calendar.mutedColor : calendar.textColor
                    font.weight: cell.marked ? Font.Bold : Font.Normal
                    font.pixelSize: AppTypography.scaled(14)
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.day > 0 && !cell.modelData.disabled
                    onClicked: calendar.calendarModel.tapDay(cell.day)
                }
            }
        }
    }
}
