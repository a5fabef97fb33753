import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import core.design

// A dialog on the theme's surface with corners of 16, over the theme's own shade. Its title and
// buttons lie on the rounded face: Material's square strips behind them would show at the corners.
Dialog {
    id: dialog

    readonly property bool dark: Material.theme === Material.Dark
    readonly property var tone: AppColors.palette(dark)
    readonly property real radius: 16

    Material.background: tone.surface
    Overlay.modal: ModalDim { dark: dialog.dark }

    background: Rectangle {
        objectName: "dialogFace"
        radius: dialog.radius
        color: dialog.tone.surface
        layer.enabled: dialog.Material.elevation > 0
        layer.effect: ElevationEffect { elevation: dialog.Material.elevation }
    }

    header: Label {
        text: dialog.title
        visible: dialog.title.length > 0
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
    }

    footer: DialogButtonBox {
        visible: count > 0
        background: Item { implicitHeight: 52 }
    }
}
