import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.staff

// Today's clock card of one person: the date, who it is and whether clocked in, today's shown
// record, and the clock-in or clock-out button.
AppCard {
    id: card
    padding: 0

    property string name: ""
    property string email: ""
    property bool active: false
    // The AttendanceModel shown, or null.
    property var record: null
    property var clockInAction: null
    property var clockOutAction: null
    // Whether the clock button runs at all.
    property bool actionsEnabled: true
    readonly property ShellPalette shades: ShellPalette { dark: card.Material.theme === Material.Dark }
    readonly property color green: "#16A34A"
    readonly property color red: "#DC2626"

    implicitHeight: body.implicitHeight + 32

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "todayDate"
            text: AttendanceText.longDate(new Date())
            color: card.shades.secondaryText
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                radius: 22
                color: Qt.rgba(0.39, 0.4, 0.95, 0.15)
                Label {
                    anchors.centerIn: parent
                    text: card.name.length > 0 ? card.name.charAt(0).toUpperCase() : "U"
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 18
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "cardName"
                    Layout.fillWidth: true
                    text: card.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: true
                    color: card.shades.text
                }
                Label {
                    Layout.fillWidth: true
                    visible: card.email !== ""
                    text: card.email
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: card.shades.secondaryText
                }
            }
            Rectangle { width: 8; height: 8; radius: 4; color: card.active ? card.green : "#9E9E9E" }
            Label {
                objectName: "activeText"
                text: card.active ? "Active" : "Off"
                color: card.active ? card.green : card.shades.secondaryText
            }
        }
        Flow {
            Layout.fillWidth: true
            visible: card.record !== null
            spacing: 16
            Label {
                objectName: "inText"
                text: card.record ? "In: " + AttendanceText.clockTime(card.record.clockIn) : ""
                color: card.shades.text
            }
            Label {
                visible: card.record !== null && card.record.clockOut !== null && card.record.clockOut !== undefined
                text: visible ? "Out: " + AttendanceText.clockTime(card.record.clockOut) : ""
                color: card.shades.text
            }
            Label {
                visible: card.record !== null && card.record.clockOut !== null && card.record.clockOut !== undefined
                text: visible ? card.record.workedDurationLabel : ""
                font.bold: true
                color: card.shades.text
            }
        }
        Button {
            objectName: "cardClockButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            Material.background: card.active ? card.red : card.green
            Material.foreground: "white"
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                AppIcon { name: card.active ? "logout" : "login"; size: 20; color: "white" }
                Label { text: card.active ? "Clock Out" : "Clock In"; color: "white"; font.bold: true }
                Item { Layout.fillWidth: true }
            }
            onClicked: {
                if (!card.actionsEnabled)
                    return
                const action = card.active ? card.clockOutAction : card.clockInAction
                if (typeof action === "function")
                    action()
            }
        }
    }
}
