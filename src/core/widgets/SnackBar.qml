import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.widgets

// The bar at the bottom of a page that shows its snack-bar host's message.
Rectangle {
    id: bar

    property SnackBarHost host: null

    visible: host !== null && host.showing
    color: host ? host.background : "transparent"
    radius: 8
    implicitHeight: Math.max(48, row.implicitHeight + 16)
    z: 100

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
