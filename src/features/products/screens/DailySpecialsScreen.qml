import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.products

// "/daily-specials": every product with its specials switch and its delete button.
Page {
    id: screen

    font.family: AppTypography.family
    font.capitalization: Font.MixedCase
    readonly property DailySpecialsScreenModel viewModel: DailySpecialsScreenModel {}
    readonly property ShellPalette shades: ShellPalette { dark: screen.Material.theme === Material.Dark }
    readonly property bool shows: viewModel.resolved && viewModel.canView
    property string deleting: ""
    property string deletingName: ""

    background: Rectangle { color: screen.shades.scaffold }

    header: Label {
        visible: screen.viewModel.resolved
        text: "Daily Specials ⭐"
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
        objectName: "specialsNotice"
        anchors.centerIn: parent
        visible: screen.shows && screen.viewModel.notice.length > 0
        text: screen.viewModel.notice
        textFormat: Text.PlainText
        color: screen.shades.secondaryText
    }

    ListView {
        objectName: "specialsList"
        anchors.fill: parent
        anchors.margins: 8
        visible: screen.shows && screen.viewModel.status === ScreenModel.Ready
        spacing: 6
        clip: true
        model: screen.viewModel.products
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
                    Label {
                        Layout.fillWidth: true
                        text: screen.viewModel.subtitle(card.record)
                        textFormat: Text.PlainText
                        color: screen.shades.secondaryText
                        elide: Text.ElideRight
                    }
                }
                AppSwitch {
                    checked: card.record.isSpecial
                    enabled: screen.viewModel.canUpdate
                    onToggled: screen.viewModel.setSpecial(card.record.id, checked)
                }
                ToolButton {
                    enabled: screen.viewModel.canDelete
                    contentItem: AppIcon { name: "delete"; size: 20; color: "#DC2626"; opacity: parent.enabled ? 1 : 0.4 }
                    onClicked: {
                        screen.deleting = card.record.id
                        screen.deletingName = card.record.name
                        confirm.open()
                    }
                }
            }
        }
    }

    AppDialog {
        id: confirm
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalDim { dark: screen.shades.dark }
        title: "Delete Item"
        width: Math.min(screen.width - 32, 400)
        contentItem: Label {
            text: screen.viewModel.deleteQuestion(screen.deletingName)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            background: null
            Button { text: "Cancel"; flat: true; onClicked: confirm.close() }
            Button {
                text: "Delete"
                highlighted: true
                onClicked: { confirm.close(); screen.viewModel.deleteProduct(screen.deleting) }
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
