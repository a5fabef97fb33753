import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tooltip for text that comes from outside (names, roles people typed): shown as written,
// never read as markup.
ToolTip {
    id: tip

    contentItem: Text {
        objectName: "plainToolTipText"
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.Material.foreground
    }
}
