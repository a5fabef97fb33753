import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design

// The movement table's head on wider pages: "Date & time", "Reason", "Type" and "Amount" in
// 3, 4, 2 and 2 shares and an empty cell over the edit buttons; nothing at phone widths.
Rectangle {
    id: header

    readonly property bool phone: ResponsiveHelper.isMobile(width)
    // One share of the columns: what the margin, the gaps and the edit cell leave, in eleven.
    readonly property real unit: Math.max(0, width - 12 - 48 - 4 * 8) / 11

    implicitHeight: phone ? 0 : 40
    color: header.Material.theme === Material.Dark ? "#3A3A3F" : "#E3E3E8"

    RowLayout {
        visible: !header.phone
        anchors.fill: parent
        anchors.leftMargin: 12
        spacing: 8
        Label { Layout.preferredWidth: header.unit * 3; text: "Date & time"; font.weight: Font.Medium; opacity: 0.7 }
        Label { Layout.preferredWidth: header.unit * 4; text: "Reason"; font.weight: Font.Medium; opacity: 0.7 }
        Label { Layout.preferredWidth: header.unit * 2; text: "Type"; font.weight: Font.Medium; opacity: 0.7 }
        Label { Layout.preferredWidth: header.unit * 2; text: "Amount"; font.weight: Font.Medium; opacity: 0.7 }
        Item { Layout.preferredWidth: 48 }
    }
}
