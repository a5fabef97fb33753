import QtQuick
import QtQuick.Controls
import core.design

// Stands in for a screen that is not part of this build yet: names it and what it was given.
Page {
    property string screenName: ""
    property var arguments: ({})

    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            objectName: "placeholderName"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: screenName
            font.pixelSize: AppTypography.scaled(22)
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            visible: text.length > 0
            opacity: 0.6
            text: Object.keys(arguments).map(k => k + ": " + arguments[k]).join("   ")
        }
    }
}
