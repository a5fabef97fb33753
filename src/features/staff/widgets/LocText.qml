import QtQuick
import QtQuick.Controls
import features.staff

// Where one clock event happened: "-" without a position, "Inside" (green) or "Outside" (orange).
Label {
    id: loc

    property var record: null
    property bool clockIn: true
    readonly property string shown: AttendanceText.locationOf(record, clockIn)

    text: shown
    font.pixelSize: 12
    color: shown === "Inside" ? "#388E3C" : shown === "Outside" ? "#F57C00" : "#9E9E9E"
}
