import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// A bottom sheet of rows to add from: a round badge, the name, the line below it and an add
// mark. While busy it shows a progress indicator, with a message it shows only that.
Drawer {
    id: sheet

    property var rows: []
    property bool busy: false
    property string message: ""
    signal picked(string id)

    readonly property bool listing: !busy && message.length === 0
    readonly property ShellPalette shades: ShellPalette { dark: sheet.Material.theme === Material.Dark }

    edge: Qt.BottomEdge
    Overlay.modal: ModalDim { dark: sheet.shades.dark }
    parent: Overlay.overlay
    // Only the buttons open it; a swipe up from the window's edge does not.
    dragMargin: 0
    width: parent ? parent.width : 0
    background: Rectangle { color: sheet.shades.card }
    height: Math.min(parent ? parent.height * 0.7 : 0,
                     listing ? Math.max(200, rows.length * 64 + 32) : 200)

    BusyIndicator {
        anchors.centerIn: parent
        running: sheet.busy && sheet.visible
        visible: running
    }
    Label {
        objectName: "sheetMessage"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: !sheet.busy && sheet.message.length > 0
        textFormat: Text.PlainText
        text: sheet.message
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    ListView {
        objectName: "sheetRows"
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        visible: sheet.listing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: visible ? sheet.rows : []
        delegate: ItemDelegate {
            objectName: "sheetRow_" + modelData.id
            width: ListView.view.width
            height: 64
            leftPadding: 16
            rightPadding: 16
            onClicked: sheet.picked(modelData.id)
            contentItem: RowLayout {
                spacing: 16
                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: AppColors.primaryBg
                    Label {
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: modelData.badge
                        font.family: "Noto Color Emoji"
                        font.pixelSize: AppTypography.scaled(18)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "rowName"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: modelData.name
                        font.pixelSize: AppTypography.scaled(15)
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "rowSubtitle"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: modelData.subtitle
                        font.pixelSize: AppTypography.scaled(13)
                        color: sheet.shades.secondaryText
                    }
                }
                AppIcon {
                    name: "add_circle_outline"
                    size: 24
                    color: AppColors.primary
                }
            }
        }
    }
}
