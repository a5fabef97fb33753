import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.menu

// "QR Menu Settings": a switch per product for whether guests see it. Its list listens only
// while the dialog is open.
AppDialog {
    id: dialog

    property string storeId: ""
    property bool darkApp: false
    readonly property MenuSettingsModel settings: content.item ? (content.item as MenuSettingsList).viewModel : null

    title: "QR Menu Settings"
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    Material.theme: darkApp ? Material.Dark : Material.Light
    Material.accent: AppColors.primary
    Material.primary: AppColors.primary
    Overlay.modal: ModalDim { dark: dialog.darkApp }
    font.family: AppTypography.family

    contentItem: Loader {
        id: content
        active: dialog.visible
        sourceComponent: MenuSettingsList { storeId: dialog.storeId; dark: dialog.darkApp }
    }

    footer: DialogButtonBox {
        background: null
        Button { text: "Done"; flat: true; onClicked: dialog.close() }
    }
}
