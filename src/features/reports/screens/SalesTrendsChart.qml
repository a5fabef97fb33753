import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design

// The last seven days' sales as bars on one base line, the oldest on the left: each bar its
// day's total against 1.2 times the best day (100 when none sold), a 4-high stub for a day
// without sales, the weekday under it.
Item {
    id: chart

    required property var days
    required property ShellPalette shades

    implicitHeight: 200

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: chart.days
            delegate: Item {
                id: slot
                required property var modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Label {
                    id: weekday
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: slot.modelData.weekday
                    font.pixelSize: 12
                    color: chart.shades.secondaryText
                }
                Rectangle {
                    objectName: "salesTrendsBar"
                    anchors.bottom: weekday.top
                    anchors.bottomMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: slot.width / 2
                    height: slot.modelData.stub ? 4 : Math.max(4, slot.modelData.ratio * (slot.height - weekday.height - 4))
                    radius: 4
                    color: AppColors.primary
                    // Rounded only at the top.
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: Math.min(parent.height, 4); color: parent.color }
                }
            }
        }
    }
}
