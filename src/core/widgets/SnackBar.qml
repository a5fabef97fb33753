import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// The bar floating over the bottom of a page that shows a message: its snack-bar host's, or one
// the page hands to show() or binds to `message` and `shown`. A toned message takes its tone's
// colour, any other the theme's snack-bar colour. Pages place it inset from the edges.
Rectangle {
    id: bar

    property SnackBarHost host: null
    readonly property bool dark: Material.theme === Material.Dark
    // Without a host: the message, whether it shows, its own colour (none: the theme's), and a
    // leading glyph or spinner.
    property string message: ""
    property bool shown: false
    property color tint: "transparent"
    property string glyph: ""
    property bool busy: false

    // Shows `text` for `milliseconds` (4 s when not given).
    function show(text, milliseconds, background, leadingGlyph, spinning) {
        message = text
        tint = background || "transparent"
        glyph = leadingGlyph || ""
        busy = !!spinning
        shown = true
        hideTimer.interval = milliseconds > 0 ? milliseconds : 4000
        hideTimer.restart()
    }
    function hide() {
        hideTimer.stop()
        shown = false
    }

    visible: host !== null ? host.showing : shown
    color: host !== null && host.toned ? host.background
         : tint.a > 0 ? tint : AppColors.palette(dark).snackBarBackground
    radius: 8
    implicitHeight: Math.max(48, row.implicitHeight + 16)
    z: 100

    Timer { id: hideTimer; onTriggered: bar.shown = false }

    SoftShadow {
        anchors.fill: parent
        z: -1
        radius: bar.radius
        preset: AppShadows.medium
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 8
        BusyIndicator {
            visible: bar.busy
            running: bar.busy
            implicitWidth: 20
            implicitHeight: 20
            Material.accent: "white"
        }
        AppIcon {
            visible: bar.glyph.length > 0
            name: bar.glyph
            size: 20
            color: "white"
        }
        Label {
            objectName: "snackBarText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: bar.host ? bar.host.text : bar.message
            color: "white"
            wrapMode: Text.Wrap
        }
        AppButton {
            objectName: "snackBarAction"
            visible: bar.host !== null && bar.host.actionLabel.length > 0
            implicitHeight: 40
            flat: true
            highlighted: false
            label: bar.host ? bar.host.actionLabel : ""
            tapAction: () => bar.host.act()
        }
    }
}
