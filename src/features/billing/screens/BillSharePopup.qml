import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.billing

// "Share Bill": WhatsApp and SMS to the guest's phone when the bill's customer has one, the
// invoice PDF through the print dialog, or the share sheet. show(bill) opens it on a bill;
// `messenger` is the history's snack-bar host, where failures show.
AppDialog {
    id: dialog

    property alias messenger: model.messenger
    readonly property BillSharePopupModel viewModel: BillSharePopupModel { id: model }
    readonly property ShellPalette shades: ShellPalette { dark: dialog.Material.theme === Material.Dark }

    function show(bill) {
        model.open(bill)
        open()
    }

    modal: true
    Overlay.modal: ModalDim { dark: dialog.shades.dark }
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    padding: 12
    Material.accent: AppColors.primary

    Connections {
        target: model
        function onFinished() { dialog.close() }
    }

    component ShareOption: ItemDelegate {
        id: option
        property string iconName
        property color tint
        property string title
        property string subtitle
        Layout.fillWidth: true
        visible: model.options.indexOf(title) >= 0
        enabled: !model.busy
        contentItem: RowLayout {
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 8
                color: Qt.rgba(option.tint.r, option.tint.g, option.tint.b, 0.12)
                AppIcon { anchors.centerIn: parent; name: option.iconName; size: 22; color: option.tint }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                // Filling, so the column takes the row's width and every option's text starts at
                // its icon; a column of items that do not fill is centred in its cell.
                Label { Layout.fillWidth: true; text: option.title; font.weight: Font.DemiBold; color: dialog.shades.text }
                Label {
                    Layout.fillWidth: true
                    text: option.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: dialog.shades.secondaryText
                }
            }
            AppIcon { name: "chevron_right"; size: 20; color: dialog.shades.secondaryText }
        }
    }

    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 12 }
        AppIcon { name: "share"; size: 22; color: AppColors.primary }
        Label {
            objectName: "shareTitle"
            Layout.topMargin: 16
            text: model.title
            font.pixelSize: 18
            font.bold: true
            color: dialog.shades.text
        }
        Item { Layout.fillWidth: true }
    }

    contentItem: ColumnLayout {
        spacing: 0
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: model.loadingPhone
            running: visible
        }
        ColumnLayout {
            objectName: "shareOptions"
            visible: !model.loadingPhone
            Layout.fillWidth: true
            spacing: 0
            ShareOption {
                objectName: "shareWhatsApp"
                iconName: "chat"; tint: "#16A34A"; title: "WhatsApp"; subtitle: model.phone
                onClicked: model.shareWhatsApp()
            }
            ShareOption {
                objectName: "shareSms"
                iconName: "sms"; tint: "#2563EB"; title: "SMS"; subtitle: model.phone
                onClicked: model.shareSms()
            }
            Rectangle { visible: model.hasPhone; Layout.fillWidth: true; implicitHeight: 1; color: dialog.shades.divider }
            ShareOption {
                objectName: "shareDownloadPdf"
                iconName: "picture_as_pdf"; tint: "#DC2626"; title: "Download PDF"; subtitle: "Save or print invoice"
                onClicked: model.downloadPdf()
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: dialog.shades.divider }
            ShareOption {
                objectName: "shareMore"
                iconName: "share"; tint: AppColors.primary; title: "More..."; subtitle: "Share via other apps"
                onClicked: model.shareMore()
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "shareClose"
            text: "Close"
            flat: true
            onClicked: dialog.close()
        }
    }
}
