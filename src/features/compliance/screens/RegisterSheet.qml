import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// A register's form: a bottom sheet as tall as its inputs, with its title over them.
Drawer {
    id: sheet

    required property ShellPalette shades
    required property string sheetTitle
    default property alias inputs: column.data

    Material.accent: AppColors.primary
    edge: Qt.BottomEdge
    parent: Overlay.overlay
    dragMargin: 0
    width: parent ? parent.width : 0
    height: Math.min(parent ? parent.height * 0.9 : 0, column.implicitHeight + 40)
    Overlay.modal: ModalDim { dark: sheet.shades.dark }
    background: Rectangle { color: sheet.shades.card }

    Flickable {
        anchors.fill: parent
        anchors.margins: 20
        contentHeight: column.implicitHeight
        clip: true
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 8
            Label { text: sheet.sheetTitle; font.pixelSize: 18; font.bold: true; color: sheet.shades.text }
        }
    }
}
