import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.widgets

// The shell's one snack bar at the bottom of the page: a text, an optional leading glyph or
// spinner, a colour, and a time after which it hides.
Rectangle {
    id: snack

    property string text: ""
    property string glyph: ""
    property bool busy: false

    function show(message, milliseconds, background, leadingGlyph, spinning) {
        text = message
        color = background || "#323232"
        glyph = leadingGlyph || ""
        busy = !!spinning
        visible = true
        hideTimer.interval = milliseconds
        hideTimer.restart()
    }
    function hide() {
        hideTimer.stop()
        visible = false
    }

    visible: false
    z: 100
    radius: 4
    color: "#323232"
    width: Math.min(parent ? parent.width - 32 : 400, row.implicitWidth + 32)
    height: 48
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 16

    Timer { id: hideTimer; onTriggered: snack.visible = false }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        BusyIndicator {
            visible: snack.busy
            running: snack.busy
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            Material.accent: "white"
        }
        AppIcon {
            visible: snack.glyph.length > 0
            name: snack.glyph
            size: 20
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            objectName: "snackText"
            text: snack.text
            textFormat: Text.PlainText
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
