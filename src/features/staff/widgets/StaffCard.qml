import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff

// One card of the staff list: avatar, name, badges and a detail line, the menu of a staff
// card, and below a divider the four shortcuts sharing the width.
AppCard {
    id: card

    property ShellPalette shades: null
    property string cardId: ""
    property string name: ""
    property string initial: "?"
    property string detail: ""
    property color avatarColor: Material.accent
    property string badge: ""
    property color badgeColor: "grey"
    property bool pending: false
    property bool struck: false
    property bool inactive: false
    property bool hasMenu: false
    property bool mayEdit: false
    property bool mayDelete: false

    signal shortcut(int which)
    signal permissions()
    signal toggleActive()
    signal remove()

    padding: 12

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: card.inactive ? "#E0E0E0" : Qt.rgba(card.avatarColor.r, card.avatarColor.g, card.avatarColor.b, 0.15)
                Label {
                    anchors.centerIn: parent
                    text: card.initial
                    font.bold: true
                    color: card.inactive ? "#9E9E9E" : card.avatarColor
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    spacing: 6
                    Label {
                        objectName: "cardName"
                        text: card.name
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        font.strikeout: card.struck
                        color: card.inactive || card.struck ? card.shades.secondaryText : card.shades.text
                    }
                    StaffBadge { visible: card.badge !== ""; text: card.badge; tint: card.badgeColor }
                    StaffBadge { visible: card.pending; text: "PENDING"; tint: "#FF9800" }
                    StaffBadge { visible: card.inactive; text: "Inactive"; tint: "#FF9800" }
                }
                Label {
                    objectName: "cardDetail"
                    Layout.fillWidth: true
                    text: card.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: card.shades.secondaryText
                }
            }
            ToolButton {
                id: menuButton
                objectName: "cardMenuButton"
                visible: card.hasMenu
                contentItem: AppIcon { name: "more_vert"; size: 20; color: card.shades.text }
                onClicked: menu.open()
                Menu {
                    id: menu
                    objectName: "cardMenu"
                    y: menuButton.height
                    MenuItem { objectName: "menuPermissions"; visible: card.mayEdit; height: visible ? implicitHeight : 0; text: "Permissions"; onTriggered: card.permissions() }
                    MenuItem { objectName: "menuToggle"; visible: card.mayEdit; height: visible ? implicitHeight : 0; text: card.inactive ? "Activate" : "Deactivate"; onTriggered: card.toggleActive() }
                    MenuItem { objectName: "menuDelete"; visible: card.mayDelete; height: visible ? implicitHeight : 0; text: "Delete"; Material.foreground: "#F44336"; onTriggered: card.remove() }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: card.shades.divider }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: [
                    { which: StaffScreenModel.Attendance, icon: "schedule", text: "Attendance", tint: "#2196F3" },
                    { which: StaffScreenModel.Payroll, icon: "payments", text: "Payroll", tint: "#4CAF50" },
                    { which: StaffScreenModel.Shift, icon: "event", text: "Shift", tint: "#9C27B0" },
                    { which: StaffScreenModel.CashRegister, icon: "point_of_sale", text: "Cash Register", tint: "#FF9800" }
                ]
                delegate: Button {
                    required property var modelData
                    objectName: "cardShortcut/" + modelData.text
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    flat: true
                    contentItem: ColumnLayout {
                        spacing: 2
                        AppIcon { Layout.alignment: Qt.AlignHCenter; name: modelData.icon; size: 18; color: modelData.tint }
                        Label { Layout.alignment: Qt.AlignHCenter; text: modelData.text; font.pixelSize: 11; color: modelData.tint; elide: Text.ElideRight }
                    }
                    onClicked: card.shortcut(modelData.which)
                }
            }
        }
    }
}
