import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.settings

// "Phone Verification": the code is typed on the web app's phone page, then the state is
// asked for again here.
AppDialog {
    id: dialog
    objectName: "phoneVerificationDialog"
    readonly property PhoneVerificationDialogModel viewModel: PhoneVerificationDialogModel {
        onVerified: dialog.close()
    }
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    title: "Phone Verification"
    // The column's width, not its long note's unwrapped one.
    contentWidth: 380
    onAboutToShow: viewModel.begin()

    ColumnLayout {
        width: 380
        spacing: 12
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "Windows desktop uses browser OTP. Open verification in browser, complete OTP, then refresh status here."
        }
        FieldLabel { label: "Phone Number" }
        RowLayout {
            Layout.fillWidth: true
            Label { text: "+91 " }
            TextField {
                objectName: "phoneField"
                Layout.fillWidth: true
                placeholderText: "10-digit mobile number"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: dialog.viewModel.phone
                onTextEdited: dialog.viewModel.phone = text
            }
        }
    }
    // The actions in their own order, which a button box would rearrange by role.
    footer: RowLayout {
        spacing: 4
        Item { Layout.fillWidth: true }
        Button {
            objectName: "verifyInBrowser"
            text: "Verify in Browser"
            flat: true
            Material.foreground: AppColors.primary
            onClicked: dialog.viewModel.openBrowserVerification()
        }
        Button {
            objectName: "refreshPhone"
            text: "I Verified, Refresh"
            flat: true
            Material.foreground: AppColors.primary
            onClicked: dialog.viewModel.refreshVerificationStatus()
        }
        Button {
            objectName: "phoneDialogClose"
            text: "Close"
            flat: true
            Material.foreground: AppColors.primary
            onClicked: dialog.close()
        }
        Item { width: 12 }
    }

    SnackBar {
        host: dialog.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
