import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The frame of the two whole-window gate screens: a large icon, a title and a text, centred on
// a light grey page, with the screen's own controls below.
Page {
    id: frame

    property string icon: ""
    property string heading: ""
    property string message: ""
    default property alias controls: below.data

    Material.theme: Material.Light
    background: Rectangle { color: "#F5F5F5" }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: frame.icon
            font.pixelSize: 80
            Accessible.ignored: true
        }
        Label {
            objectName: "gateTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: frame.heading
            font.pixelSize: 24
            font.bold: true
        }
        Label {
            objectName: "gateMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: frame.message
            color: "#616161"
        }
        Column {
            id: below
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
        }
    }
}
