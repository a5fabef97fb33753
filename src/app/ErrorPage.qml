import QtQuick
import QtQuick.Controls

Page {
    id: errorPage

    property string text: ""

    Label {
        objectName: "errorPageText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, errorPage.width - 32)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: errorPage.text
    }
}
