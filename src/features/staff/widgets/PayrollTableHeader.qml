import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The payroll table's head: "Date", "Amount", "Paid through" and "Net salary" in 2, 2, 3 and 2
// shares, and an empty cell over the rows' edit buttons.
Rectangle {
    id: header

    // One share of the columns: what the margin, the gaps and the edit cell leave, in nine.
    readonly property real unit: Math.max(0, width - 12 - 48 - 4 * 8) / 9

    implicitHeight: 40
    color: header.Material.theme === Material.Dark ? "#3A3A3F" : "#E3E3E8"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        spacing: 8
        Label { Layout.preferredWidth: header.unit * 2; text: "Date"; font.weight: Font.Medium; opacity: 0.7 }
        Label { Layout.preferredWidth: header.unit * 2; text: "Amount"; font.weight: Font.Medium; opacity: 0.7 }
        Label { Layout.preferredWidth: header.unit * 3; text: "Paid through"; font.weight: Font.Medium; opacity: 0.7 }
        Label { Layout.preferredWidth: header.unit * 2; text: "Net salary"; font.weight: Font.Medium; opacity: 0.7 }
        Item { Layout.preferredWidth: 48 }
    }
}
