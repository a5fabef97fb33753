import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.menu
import features.permissions
import core.routing

// "/qr-menu": the chosen store's public menu link and QR code, its menu design and an inline
// preview of what guests see.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property QrMenuScreenModel viewModel: QrMenuScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView && viewModel.hasStore

    background: Rectangle { color: screen.shades.scaffold }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved
        running: visible
    }
    PermissionDeniedView {
        objectName: "qrMenuDenied"
        anchors.fill: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        message: screen.viewModel.deniedText
    }
    Label {
        objectName: "qrMenuNoStore"
        anchors.centerIn: parent
        visible: screen.viewModel.resolved && screen.viewModel.canView && !screen.viewModel.hasStore
        text: "Select a restaurant to generate its QR menu."
        color: screen.shades.secondaryText
    }

    Flickable {
        objectName: "qrMenuScroll"
        anchors.fill: parent
        visible: screen.shows
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 520)
            x: (parent.width - width) / 2
            y: 24
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: "QR Menu"
                    font.pixelSize: 24
                    font.bold: true
                    color: screen.shades.text
                }
                ToolButton {
                    objectName: "menuSettingsButton"
                    enabled: screen.viewModel.canUpdate
                    contentItem: AppIcon { name: "settings"; size: 22; color: screen.shades.text; opacity: parent.enabled ? 1 : 0.4 }
                    ToolTip.visible: hovered
                    ToolTip.text: "Menu settings"
                    onClicked: settingsDialog.open()
                }
            }
            Label {
                objectName: "qrMenuIntro"
                Layout.fillWidth: true
                text: screen.viewModel.intro
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: screen.shades.secondaryText
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "qrPreviewButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    highlighted: true
                    contentItem: RowLayout {
                        spacing: 6
                        Item { Layout.fillWidth: true }
                        AppIcon { name: "qr_code_2"; size: 20; color: "white" }
                        Label { text: "QR Preview"; color: "white"; font.bold: true }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: qrDialog.open()
                }
                Button {
                    objectName: "menuPreviewButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    contentItem: RowLayout {
                        spacing: 6
                        Item { Layout.fillWidth: true }
                        AppIcon { name: "preview"; size: 20; color: screen.shades.text }
                        Label { text: "Menu Preview"; color: screen.shades.text; font.bold: true }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: Navigator.push(screen.viewModel.previewPath, { preview: true })
                }
            }
            Button {
                objectName: "changeTemplateButton"
                Layout.fillWidth: true
                enabled: screen.viewModel.canUpdate && screen.viewModel.templateLoaded
                contentItem: RowLayout {
                    spacing: 6
                    opacity: parent.enabled ? 1 : 0.5
                    Item { Layout.fillWidth: true }
                    AppIcon { name: "palette"; size: 20; color: AppColors.primary }
                    Label { text: "Change Template"; color: AppColors.primary; font.bold: true }
                    Item { Layout.fillWidth: true }
                }
                onClicked: picker.open()
            }
            Label {
                objectName: "currentTemplateLine"
                visible: screen.viewModel.templateLoaded
                text: screen.viewModel.templateLine
                color: screen.shades.secondaryText
            }
            Button {
                objectName: "retryTemplateButton"
                visible: screen.viewModel.templateFailed
                flat: true
                text: "Could not load menu template. Retry"
                onClicked: screen.viewModel.retryTemplate()
            }
            MenuHeader {
                objectName: "qrMenuHeader"
                Layout.fillWidth: true
                title: screen.viewModel.restaurantName
                logoPath: screen.viewModel.logoPath
                subtitle: "Freshly prepared for you."
                templateKey: screen.viewModel.templateKey
            }
            Label {
                Layout.fillWidth: true
                text: "Menu"
                font.bold: true
                font.pixelSize: 18
                color: screen.shades.text
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: menuPreview.implicitHeight
                radius: 16
                clip: true
                color: "transparent"
                MenuPreview {
                    id: menuPreview
                    objectName: "qrMenuPreview"
                    anchors.fill: parent
                    viewModel: screen.viewModel
                    templateKey: screen.viewModel.templateKey
                }
            }
        }
    }

    MenuQrPreviewDialog {
        id: qrDialog
        parent: Overlay.overlay
        link: screen.viewModel.link
        note: screen.viewModel.qrNote
        darkApp: screen.shades.dark
        onCopyRequested: screen.viewModel.copyLink()
    }
    MenuTemplatePicker {
        id: picker
        parent: Overlay.overlay
        storeId: screen.viewModel.storeId
        restaurantName: screen.viewModel.restaurantName
        initialTemplate: screen.viewModel.templateKey
        logoPath: screen.viewModel.logoPath
        darkApp: screen.shades.dark
        onSaved: (key) => screen.viewModel.templateSaved(key)
    }
    MenuSettingsDialog {
        id: settingsDialog
        parent: Overlay.overlay
        storeId: screen.viewModel.storeId
        darkApp: screen.shades.dark
    }

    SnackBar {
        objectName: "menuSettingsSnackBar"
        host: settingsDialog.settings ? settingsDialog.settings.snackBar : null
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
    SnackBar {
        host: screen.viewModel.snackBar
        parent: Overlay.overlay
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        anchors.bottom: parent ? parent.bottom : undefined
        anchors.margins: 12
    }
}
