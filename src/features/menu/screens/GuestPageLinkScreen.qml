import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets
import features.menu

// A guest page that opens in the browser: its address, "Open in browser" and "Copy Link".
Page {
    id: screen

    property string path: ""
    readonly property GuestPageLinkScreenModel viewModel: GuestPageLinkScreenModel { path: screen.path }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 520)
        spacing: 16
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "open_in_browser"; size: 48; color: AppColors.primary }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "This page opens in your browser."
            font.pixelSize: 18
            font.bold: true
        }
        TextEdit {
            objectName: "guestPageAddress"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: TextEdit.WrapAnywhere
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            text: screen.viewModel.address
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            Button {
                objectName: "openInBrowserButton"
                highlighted: true
                text: "Open in browser"
                onClicked: screen.viewModel.openInBrowser()
            }
            Button {
                objectName: "copyLinkButton"
                text: "Copy Link"
                onClicked: screen.viewModel.copyLink()
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
