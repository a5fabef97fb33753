import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.settings

// "Verify Email": send a six-digit code to the own address, type it back.
AppDialog {
    id: dialog
    objectName: "emailVerificationDialog"
    readonly property EmailVerificationDialogModel viewModel: EmailVerificationDialogModel {
        onVerified: dialog.close()
    }
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    title: "Verify Email"
    onAboutToShow: { viewModel.begin(); code.text = "" }

    // Its implicit width is what the dialog sizes itself by.
    ColumnLayout {
        implicitWidth: 360
        spacing: 12
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: "We will send a 6-digit OTP to:\n" + dialog.viewModel.email
        }
        Button {
            objectName: "sendOtp"
            visible: !dialog.viewModel.codeSent
            Layout.fillWidth: true
            highlighted: true
            enabled: !dialog.viewModel.sending
            text: dialog.viewModel.sending ? "" : "Send OTP"
            BusyIndicator { anchors.centerIn: parent; width: 18; height: 18; visible: running; running: dialog.viewModel.sending }
            onClicked: dialog.viewModel.sendOtp()
        }
        TextField {
            id: code
            objectName: "otpField"
            visible: dialog.viewModel.codeSent
            Layout.fillWidth: true
            placeholderText: "Enter 6-digit OTP"
            maximumLength: 6
            inputMethodHints: Qt.ImhDigitsOnly
        }
        Button {
            objectName: "verifyOtp"
            visible: dialog.viewModel.codeSent
            Layout.fillWidth: true
            highlighted: true
            enabled: !dialog.viewModel.verifying
            text: dialog.viewModel.verifying ? "" : "Verify OTP"
            BusyIndicator { anchors.centerIn: parent; width: 18; height: 18; visible: running; running: dialog.viewModel.verifying }
            onClicked: dialog.viewModel.verifyOtp(code.text)
        }
        Button {
            objectName: "resendOtp"
            visible: dialog.viewModel.codeSent
            flat: true
            enabled: dialog.viewModel.countdown === 0
            text: dialog.viewModel.countdown > 0 ? "Resend in " + dialog.viewModel.countdown + "s" : "Resend OTP"
            onClicked: dialog.viewModel.sendOtp()
        }
        Label {
            objectName: "emailDialogError"
            visible: dialog.viewModel.error !== ""
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: "#DC2626"
            text: dialog.viewModel.error
        }
    }
    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "emailDialogCancel"
            text: "Cancel"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
    onRejected: viewModel.cancel()

    SnackBar {
        host: dialog.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
