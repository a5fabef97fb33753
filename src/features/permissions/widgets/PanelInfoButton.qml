import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design
import core.widgets

// What a panel covers: a tooltip, and on press a dialog with the same text. The dialog is made at
// the first press: made with every row, the closed dialogs of a narrow editor's rows reported a
// binding loop of their height while the rows were laid out.
ToolButton {
    id: root
    // A PermissionPanelDef.
    property var panel
    property Dialog infoDialog: null

    objectName: panel ? "permission-info-" + panel.route : ""
    icon.source: "icons/info.svg"
    icon.width: 18
    icon.height: 18
    ToolTip.visible: hovered
    ToolTip.text: panel ? panel.infoText : ""
    onClicked: {
        if (!infoDialog)
            infoDialog = dialogComponent.createObject(root)
        infoDialog.open()
    }

    Component {
        id: dialogComponent

        AppDialog {
            id: dialog
            objectName: "permissionInfoDialog"
            // Over the window, where the app's accent is not inherited.
            Material.accent: AppColors.primary
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            Overlay.modal: ModalDim { dark: root.Material.theme === Material.Dark }
            title: root.panel ? root.panel.label : ""
            width: Math.min(420, (parent ? parent.width : 420) - 32)

            Label {
                objectName: "permissionInfoText"
                width: dialog.availableWidth
                text: root.panel ? root.panel.infoText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            footer: DialogButtonBox {
                background: null
                LabelButton {
                    objectName: "permissionInfoClose"
                    text: "Close"
                    flat: true
                    DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                }
            }
        }
    }
}
