import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.khata

// The frame of the ledger's bottom sheets: rounded at the top, as tall as its content needs up
// to `heightShare` of the window, scrolling beyond, closed when its model asks. Its messages go
// to `messenger`, shown over the sheet while it is open.
Drawer {
    id: sheet

    property var customer: null
    property SnackBarHost messenger: null
    property LedgerSheetModel sheetModel: null
    property real heightShare: 0.9
    default property alias content: body.data
    readonly property ShellPalette shades: ShellPalette { dark: sheet.Material.theme === Material.Dark }
    readonly property real pad: ResponsiveHelper.modalPadding(width)
    readonly property real keyboard: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    edge: Qt.BottomEdge
    width: parent ? parent.width : 400
    height: Math.min((parent ? parent.height : 800) * heightShare, body.implicitHeight + 2 * pad + keyboard)
    modal: true
    Overlay.modal: ModalDim { dark: sheet.shades.dark }
    interactive: false
    closePolicy: Popup.CloseOnEscape
    padding: 0
    Material.accent: AppColors.primary

    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + radius
            radius: 20
            color: sheet.shades.card
        }
    }

    Connections {
        target: sheet.sheetModel
        function onCloseRequested() { sheet.close() }
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: sheet.keyboard
        contentHeight: body.implicitHeight + 2 * sheet.pad
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            x: sheet.pad
            y: sheet.pad
            width: parent.width - 2 * sheet.pad
            spacing: 14
        }
    }

    SnackBar {
        host: sheet.messenger
        visible: sheet.opened && host !== null && host.showing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
