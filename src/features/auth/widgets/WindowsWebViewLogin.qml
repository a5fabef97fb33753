import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.widgets
import core.design
import features.auth

// The waiting panel of a browser sign-in: it opens its address in Chrome when first shown,
// shows the link code, and waits until the sign-in state moves on or the user cancels.
Page {
    id: panel

    property string address: ""
    property string linkCode: ""
    property var onCancel: null
    readonly property WindowsWebViewLoginModel viewModel: WindowsWebViewLoginModel { address: panel.address }
    readonly property bool failed: viewModel.errorText.length > 0

    header: ToolBar {
        Material.background: "white"
        Material.foreground: "#1E293B"
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "cancelSignInButton"
                text: "✕"
                ToolTip.visible: hovered
                ToolTip.text: "Cancel sign in"
                Accessible.name: "Cancel sign in"
                onClicked: if (panel.onCancel) panel.onCancel()
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Sign In"
                font.pixelSize: AppTypography.scaled(18)
                font.weight: Font.DemiBold
            }
            ToolButton {
                objectName: "defaultBrowserButton"
                visible: viewModel.chromeMissing
                text: "↗ Use default browser"
                onClicked: viewModel.openInDefaultBrowser()
            }
            Item { visible: !viewModel.chromeMissing; implicitWidth: 48 }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 460)
            spacing: 16

            SplashBrand {
                Layout.alignment: Qt.AlignHCenter
                animate: !panel.failed
                label: "Waiting for sign-in to complete..."
            }
            Label {
                objectName: "handoffTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: AppTypography.scaled(20)
                font.weight: Font.DemiBold
                text: panel.failed ? "Could not open browser" : "Complete sign-in in your browser"
            }
            Label {
                objectName: "handoffText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: panel.failed ? "#DC2626" : "#64748B"
                text: panel.failed ? viewModel.errorText : viewModel.guidance
            }
            Label {
                visible: panel.linkCode.length > 0
                Layout.alignment: Qt.AlignHCenter
                text: "Link Code"
                color: "#64748B"
            }
            TextEdit {
                objectName: "linkCodeText"
                visible: panel.linkCode.length > 0
                Layout.alignment: Qt.AlignHCenter
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                text: panel.linkCode
                font.pixelSize: AppTypography.scaled(24)
                font.bold: true
                font.letterSpacing: 4
                color: "#1E293B"
            }
            Label {
                visible: !panel.failed
                Layout.alignment: Qt.AlignHCenter
                text: "Waiting for sign-in to complete..."
                color: "#64748B"
            }
            Button {
                objectName: "openBrowserAgainButton"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "↗  Open Browser Again"
                background: Rectangle { radius: 8; color: "transparent"; border.color: "#10B981" }
                Material.foreground: "#10B981"
                onClicked: viewModel.openInChrome()
            }
        }
    }
}
