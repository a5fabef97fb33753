import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// "Export Bills": a period and a format, then the store's bills of that period into the
// exports folder. `messenger` is the history's snack-bar host, where the result shows.
AppDialog {
    id: dialog

    property alias messenger: model.messenger
    readonly property BillExportDialogModel viewModel: BillExportDialogModel { id: model }
    readonly property ShellPalette shades: ShellPalette { dark: dialog.Material.theme === Material.Dark }

    function show() {
        model.open()
        open()
    }

    modal: true
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    parent: Overlay.overlay
    anchors.centerIn: parent
    padding: 20
    // Over the window, outside the page: the app's accent is not inherited.
    Material.accent: AppColors.primary
    // A tap outside closes it; an export under way still ends, without a message.
    onClosed: model.dismiss()

    Connections {
        target: model
        function onChanged() { if (!model.isOpen && dialog.visible) dialog.close() }
    }

    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 12 }
        AppIcon { name: "download"; size: 24; color: AppColors.primary }
        Label {
            Layout.topMargin: 20
            text: "Export Bills"
            font.pixelSize: 20
            font.bold: true
            color: dialog.shades.text
        }
        Item { Layout.fillWidth: true }
    }

    contentItem: ColumnLayout {
        implicitWidth: 360
        spacing: 10

        Label { text: "Date Range"; font.weight: Font.DemiBold; color: dialog.shades.text }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: dialog.viewModel.rangeLabels
                Button {
                    required property string modelData
                    required property int index
                    objectName: "rangeChip" + index
                    text: modelData
                    checkable: true
                    checked: dialog.viewModel.rangeIndex === index
                    highlighted: checked
                    flat: !checked
                    enabled: !dialog.viewModel.exporting
                    onClicked: dialog.viewModel.rangeIndex = index
                }
            }
        }
        Label { text: "Format"; font.weight: Font.DemiBold; color: dialog.shades.text }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: dialog.viewModel.formatLabels
                Button {
                    required property string modelData
                    required property int index
                    objectName: "formatChip" + index
                    text: modelData
                    checkable: true
                    checked: dialog.viewModel.formatIndex === index
                    highlighted: checked
                    flat: !checked
                    enabled: !dialog.viewModel.exporting
                    onClicked: dialog.viewModel.formatIndex = index
                }
            }
        }
        Label {
            objectName: "formatDescription"
            text: dialog.viewModel.formatDescription
            font.pixelSize: 12
            color: dialog.shades.secondaryText
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "exportCancel"
            text: "Cancel"
            flat: true
            enabled: !dialog.viewModel.exporting
            onClicked: dialog.close()
        }
        Button {
            objectName: "exportButton"
            highlighted: true
            enabled: !dialog.viewModel.exporting
            contentItem: RowLayout {
                spacing: 6
                BusyIndicator {
                    visible: dialog.viewModel.exporting
                    running: visible
                    implicitWidth: 18
                    implicitHeight: 18
                }
                AppIcon { visible: !dialog.viewModel.exporting; name: "download"; size: 18; color: "white" }
                Label { text: dialog.viewModel.exporting ? "Exporting..." : "Export"; color: "white" }
            }
            onClicked: dialog.viewModel.startExport()
        }
    }
}
