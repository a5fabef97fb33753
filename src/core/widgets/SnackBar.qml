import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets

// The bar floating over the bottom of a page that shows its snack-bar host's message: a toned
// message in its tone, any other in the theme's snack-bar colour. Pages place it inset from the
// edges.
Rectangle {
    id: bar

    property SnackBarHost host: null
    readonly property bool dark: Material.theme === Material.Dark

    visible: host !== null && host.showing
    color: host && host.toned ? host.background : AppColors.palette(dark).snackBarBackground
    radius: 8
    implicitHeight: Math.max(48, row.implicitHeight + 16)
    z: 100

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
        Label {
            objectName: "snackBarText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: bar.host ? bar.host.text : ""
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
