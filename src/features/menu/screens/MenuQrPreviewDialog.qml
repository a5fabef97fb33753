import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// "QR Preview": the menu link's QR code, the link itself and Copy Link.
AppDialog {
    id: dialog

    property string link: ""
    property string note: ""
    property bool darkApp: false

    signal copyRequested()

    readonly property real side: Math.max(64, Math.min(330, (parent ? parent.width : 458) - 128))

    title: "QR Preview"
    modal: true
    anchors.centerIn: parent
    width: side + 48
    height: Math.min(parent ? parent.height - 32 : 720, implicitHeight)
    Material.theme: darkApp ? Material.Dark : Material.Light
    Material.accent: AppColors.primary
    Material.primary: AppColors.primary
    Overlay.modal: ModalDim { dark: dialog.darkApp }
    font.family: AppTypography.family

    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            Label {
                objectName: "qrPreviewNote"
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                visible: dialog.note.length > 0
                text: dialog.note
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: dialog.side - 34 + 32
                implicitHeight: implicitWidth
                radius: 12
                color: "white"
                border.width: 1
                border.color: dialog.darkApp ? "#334155" : "#E2E8F0"
                QrCodeItem {
                    id: code
                    objectName: "qrPreviewCode"
                    anchors.fill: parent
                    anchors.margins: 16
                    text: dialog.link
                    margin: 10
                    visible: encodable
                }
                AppIcon {
                    objectName: "qrPreviewError"
                    anchors.centerIn: parent
                    visible: !code.encodable
                    name: "error_outline"
                    size: 48
                    color: "#DC2626"
                }
            }
            TextEdit {
                objectName: "qrPreviewLink"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: dialog.link
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                horizontalAlignment: TextEdit.AlignHCenter
                font.pixelSize: 12
                font.family: AppTypography.family
                color: AppColors.primary
            }
            Button {
                objectName: "copyLinkButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                flat: true
                icon.source: ""
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "content_copy"; size: 18; color: AppColors.primary }
                    Label { text: "Copy Link"; color: AppColors.primary; font.bold: true }
                }
                onClicked: dialog.copyRequested()
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button { text: "Close"; flat: true; onClicked: dialog.close() }
    }
}
