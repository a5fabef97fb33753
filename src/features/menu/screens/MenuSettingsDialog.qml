import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.menu

// "QR Menu Settings": a switch per product for whether guests see it. Its list listens only
// while the dialog is open.
Dialog {
    id: dialog

    property string storeId: ""
    property bool darkApp: false
    readonly property var settings: content.item ? content.item.viewModel : null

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
        sourceComponent: Item {
            property MenuSettingsModel viewModel: MenuSettingsModel { storeId: dialog.storeId }
            implicitHeight: viewModel.status === ScreenModel.Loading ? 160
                : viewModel.status === ScreenModel.Ready ? Math.min(list.contentHeight, 420) : 100

            BusyIndicator {
                anchors.centerIn: parent
                visible: parent.viewModel.status === ScreenModel.Loading
                running: visible
            }
            Label {
                objectName: "menuSettingsNotice"
                anchors.centerIn: parent
                visible: parent.viewModel.status === ScreenModel.Failed || parent.viewModel.status === ScreenModel.Empty
                text: parent.viewModel.status === ScreenModel.Failed ? "Unable to load menu items" : "No products available"
            }
            ListView {
                id: list
                objectName: "menuSettingsList"
                anchors.fill: parent
                visible: parent.viewModel.status === ScreenModel.Ready
                clip: true
                model: parent.viewModel.rows
                delegate: ItemDelegate {
                    id: row
                    required property var record
                    required property int index
                    width: ListView.view.width
                    contentItem: RowLayout {
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: row.record.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.record.subtitle
                                opacity: 0.7
                                font.pixelSize: 12
                            }
                        }
                        Switch {
                            objectName: "visibilitySwitch_" + row.record.id
                            checked: row.record.shown
                            onToggled: {
                                const wanted = checked
                                // The switch shows the stored value; the list brings the change.
                                checked = Qt.binding(() => row.record.shown)
                                dialog.settings.setShown(row.record.id, wanted)
                            }
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        visible: row.index < list.count - 1
                        color: dialog.darkApp ? "#334155" : "#E2E8F0"
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button { text: "Done"; flat: true; onClicked: dialog.close() }
    }
}
