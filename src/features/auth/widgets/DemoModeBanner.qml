import QtQuick
import QtQuick.Controls
import core.widgets
import QtQuick.Controls.Material
import QtQuick.Layouts
import features.auth
import core.routing

// The bar above every page of a demo: what the demo is, and its reset, register and exit. It
// takes no space outside a demo.
Rectangle {
    id: banner

    readonly property DemoModeBannerModel viewModel: DemoModeBannerModel {
        onLeftForLogin: Navigator.go(AuthRoutes.login)
    }
    readonly property color amber: Material.color(Material.Amber, Material.Shade800)

    visible: viewModel.shown
    implicitHeight: visible ? row.implicitHeight + 8 : 0
    implicitWidth: parent ? parent.width : row.implicitWidth
    color: amber

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8

        Image {
            source: "icons/flask.svg"
            sourceSize: Qt.size(20, 20)
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        Label {
            text: "Local demo - changes are temporary. Export anything you want to keep."
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        LabelButton {
            text: "Reset"
            flat: true
            enabled: !banner.viewModel.busy
            Material.foreground: "white"
            onClicked: resetDialog.open()
        }
        LabelButton {
            text: "Register"
            enabled: !banner.viewModel.busy
            Material.background: "white"
            Material.foreground: banner.amber
            font.bold: true
            onClicked: registerDialog.open()
        }
        ToolButton {
            objectName: "exitDemoButton"
            enabled: !banner.viewModel.busy
            icon.source: "icons/close.svg"
            icon.color: "white"
            onClicked: exitDialog.open()
        }
    }

    AppDialog {
        id: exitDialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: banner.Material.theme === Material.Dark }
        title: "Exit Demo Mode?"
        Label {
            text: "This will clear all demo data and return to the login screen."
            wrapMode: Text.Wrap
            width: Math.min(implicitWidth, 420)
        }
        footer: DialogButtonBox {
            background: null
            LabelButton {
                text: "Cancel"
                flat: true
                onClicked: exitDialog.close()
            }
            LabelButton {
                objectName: "confirmExitDemo"
                text: "Exit Demo"
                Material.background: Material.color(Material.Red)
                Material.foreground: "white"
                onClicked: {
                    exitDialog.close()
                    banner.viewModel.exitDemo()
                }
            }
        }
    }

    AppDialog {
        id: registerDialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: banner.Material.theme === Material.Dark }
        title: "Create a Real Account"
        Label {
            text: "Your real account starts fresh. Demo records are not uploaded or transferred. Export anything you want to keep before leaving."
            wrapMode: Text.Wrap
            width: 420
        }
        footer: DialogButtonBox {
            background: null
            LabelButton {
                text: "Register"
                onClicked: {
                    registerDialog.close()
                    banner.viewModel.registerAccount()
                }
            }
        }
    }

    AppDialog {
        id: resetDialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: banner.Material.theme === Material.Dark }
        title: "Reset Demo?"
        Label {
            text: "Remove your temporary edits and imports and restore the sample restaurant data?"
            wrapMode: Text.Wrap
            width: 420
        }
        footer: DialogButtonBox {
            background: null
            LabelButton {
                text: "Cancel"
                flat: true
                onClicked: resetDialog.close()
            }
            LabelButton {
                text: "Reset Demo"
                onClicked: {
                    resetDialog.close()
                    banner.viewModel.resetDemo()
                }
            }
        }
    }

    // Over the whole window, as the banner sits at the top of it.
    SnackBar {
        parent: Overlay.overlay
        message: banner.viewModel.snackText
        shown: message !== ""
        width: parent ? Math.min(parent.width - 32, 560) : 0
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - 24 : 0
    }
}
