import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.menu

// The menu settings dialog's list: a switch per product for whether guests see it, listening
// while it lives.
Item {
    id: settingsList

    property string storeId: ""
    property bool dark: false
    readonly property MenuSettingsModel viewModel: MenuSettingsModel { storeId: settingsList.storeId }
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
                AppSwitch {
                    objectName: "visibilitySwitch_" + row.record.id
                    checked: row.record.shown
                    onToggled: {
                        const wanted = checked
                        // The switch shows the stored value; the list brings the change.
                        checked = Qt.binding(() => row.record.shown)
                        settingsList.viewModel.setShown(row.record.id, wanted)
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                visible: row.index < list.count - 1
                color: settingsList.dark ? "#334155" : "#E2E8F0"
            }
        }
    }
}
