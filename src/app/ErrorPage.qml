import QtQuick
import QtQuick.Controls

Page {
    property string text: ""

    Label {
        objectName: "errorPageText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: parent.text
    }
}
