import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.tables

// The server choice of one table over the store's active staff, live while it is open.
AppDialog {
    id: dialog

    property var table: undefined
    property ShellPalette shades: ShellPalette {}
    readonly property ServerChoiceModel viewModel: ServerChoiceModel { table: dialog.table }

    signal chosen(string staffId, string staffName)
    signal unassignChosen()

    modal: true
    title: viewModel.title
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    // Over the window, outside the page: the app's accent is not inherited.
    Material.accent: AppColors.primary

    contentItem: Item {
        implicitWidth: 300
        implicitHeight: dialog.viewModel.status === ScreenModel.Ready ? Math.min(staffList.contentHeight, 360) : 60
        BusyIndicator {
            anchors.centerIn: parent
            visible: dialog.viewModel.status === ScreenModel.Loading
            running: visible
        }
        Label {
            anchors.centerIn: parent
            visible: dialog.viewModel.status === ScreenModel.Failed || dialog.viewModel.status === ScreenModel.Empty
            text: dialog.viewModel.status === ScreenModel.Failed ? dialog.viewModel.errorText : "No active staff available"
            color: dialog.shades.secondaryText
        }
        ListView {
            id: staffList
            objectName: "staffList"
            anchors.fill: parent
            visible: dialog.viewModel.status === ScreenModel.Ready
            clip: true
            model: dialog.viewModel.staff
            delegate: ItemDelegate {
                required property var record
                width: ListView.view.width
                highlighted: record.id === dialog.viewModel.assignedServerId
                onClicked: {
                    dialog.close()
                    dialog.chosen(record.id, record.name)
                }
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "person"; size: 22; color: dialog.shades.secondaryText }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: record.name; textFormat: Text.PlainText; color: dialog.shades.text }
                        Label { text: record.role; font.pixelSize: AppTypography.scaled(12); color: dialog.shades.secondaryText }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        LabelButton {
            objectName: "unassignButton"
            visible: dialog.viewModel.showsUnassign
            text: "Unassign"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: {
                dialog.close()
                dialog.unassignChosen()
            }
        }
        LabelButton { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
    }
}
