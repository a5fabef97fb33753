import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.products

// "/combos": the store's combos, newest first, with their switches, edit and delete buttons,
// and the form sheet that makes or changes one.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property ComboBuilderScreenModel viewModel: ComboBuilderScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView

    background: Rectangle { color: screen.shades.scaffold }

    header: Label {
        visible: screen.viewModel.resolved
        text: "Combo Meals"
        font.pixelSize: 20
        font.bold: true
        padding: 16
        color: screen.shades.text
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !screen.viewModel.resolved || (screen.shows && screen.viewModel.status === ScreenModel.Loading)
        running: visible
    }
    Label {
        anchors.centerIn: parent
        visible: screen.viewModel.resolved && !screen.viewModel.canView
        text: screen.viewModel.deniedText
        textFormat: Text.PlainText
    }
    Label {
        objectName: "comboNotice"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: screen.shows && screen.viewModel.notice.length > 0
        text: screen.viewModel.notice
        textFormat: Text.PlainText
        color: screen.shades.secondaryText
    }

    ListView {
        objectName: "comboList"
        anchors.fill: parent
        anchors.margins: 16
        visible: screen.shows && screen.viewModel.status === ScreenModel.Ready
        spacing: 8
        clip: true
        bottomMargin: 80
        model: screen.viewModel.combos
        delegate: ItemDelegate {
            id: card
            required property var record
            width: ListView.view.width
            background: Rectangle { radius: 12; color: screen.shades.card; border.color: screen.shades.divider }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: AppColors.primaryBg
                    Label { anchors.centerIn: parent; text: screen.viewModel.badge(card.record.dietaryTag); font.pixelSize: 18 }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: card.record.name
                        textFormat: Text.PlainText
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label { text: screen.viewModel.subtitle(card.record); color: screen.shades.secondaryText }
                }
                AppSwitch {
                    checked: card.record.isAvailable
                    enabled: screen.viewModel.canUpdate
                    onToggled: screen.viewModel.setAvailable(card.record.id, checked)
                }
                ToolButton {
                    enabled: screen.viewModel.canUpdate
                    ToolTip.text: "Edit combo"
                    ToolTip.visible: hovered
                    contentItem: AppIcon { name: "edit"; size: 20; color: AppColors.primary; opacity: parent.enabled ? 1 : 0.4 }
                    onClicked: { screen.viewModel.openForm(card.record.id); formSheet.open() }
                }
                ToolButton {
                    enabled: screen.viewModel.canDelete
                    contentItem: AppIcon { name: "delete"; size: 20; color: "#DC2626"; opacity: parent.enabled ? 1 : 0.4 }
                    onClicked: screen.viewModel.deleteCombo(card.record.id)
                }
            }
        }
    }

    RoundButton {
        objectName: "newComboButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: screen.shows
        enabled: screen.viewModel.canCreate
        highlighted: true
        radius: 16
        text: "New Combo"
        padding: 16
        contentItem: RowLayout {
            spacing: 8
            AppIcon { name: "add"; size: 20; color: "white" }
            Label { text: "New Combo"; color: "white"; font.bold: true }
        }
        onClicked: { screen.viewModel.openForm(""); formSheet.open() }
    }

    Drawer {
        id: formSheet
        objectName: "comboFormSheet"
        edge: Qt.BottomEdge
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        // The sheet spans the window, above the shell's panels.
        parent: Overlay.overlay
        width: parent ? parent.width : screen.width
        height: (parent ? parent.height : screen.height) * 0.85
        Material.accent: AppColors.primary
        dragMargin: 0
        onClosed: screen.viewModel.closeForm()
        readonly property ComboFormModel form: screen.viewModel.form

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            visible: formSheet.form !== null

            Label { text: formSheet.form ? formSheet.form.title : ""; font.pixelSize: 20; font.bold: true }
            TextField {
                objectName: "comboName"
                Layout.fillWidth: true
                placeholderText: "Combo Name"
                text: formSheet.form ? formSheet.form.name : ""
                onTextEdited: formSheet.form.name = text
            }
            TextField {
                objectName: "comboPrice"
                Layout.fillWidth: true
                placeholderText: "Combo Price (₹)"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: formSheet.form ? formSheet.form.priceText : ""
                onTextEdited: formSheet.form.priceText = text
            }
            Label {
                visible: formSheet.form && formSheet.form.selected.length > 0
                text: formSheet.form ? formSheet.form.selectedTitle : ""
                font.bold: true
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: formSheet.form ? formSheet.form.selected : []
                    delegate: Button {
                        required property var modelData
                        // "&&": a button reads a lone "&" as a shortcut mark.
                        text: modelData.name.replace(/&/g, "&&") + "  ✕"
                        flat: true
                        onClicked: formSheet.form.removeSelected(modelData.id)
                    }
                }
            }
            TextField {
                Layout.fillWidth: true
                placeholderText: "Search menu items..."
                leftPadding: 36
                onTextChanged: if (formSheet.form) formSheet.form.setSearchText(text)
                AppIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                }
            }
            Label {
                visible: formSheet.form && formSheet.form.notice.length > 0
                text: formSheet.form ? formSheet.form.notice : ""
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
            }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: formSheet.form ? formSheet.form.rows : []
                delegate: ItemDelegate {
                    required property var modelData
                    width: ListView.view.width
                    onClicked: formSheet.form.toggleProduct(modelData.id)
                    contentItem: RowLayout {
                        spacing: 12
                        Label { text: modelData.badge; font.pixelSize: 16 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { Layout.fillWidth: true; text: modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight }
                            Label { text: modelData.priceText; color: screen.shades.secondaryText }
                        }
                        AppIcon {
                            name: modelData.selected ? "check_circle" : "add_circle_outline"
                            size: 22
                            color: modelData.selected ? "#16A34A" : screen.shades.secondaryText
                        }
                    }
                }
            }
            Button {
                objectName: "saveCombo"
                Layout.fillWidth: true
                highlighted: true
                text: formSheet.form ? formSheet.form.saveLabel : ""
                onClicked: if (screen.viewModel.saveForm()) formSheet.close()
            }
        }
    }

    SnackBar {
        host: screen.viewModel.snackBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
    }
}
