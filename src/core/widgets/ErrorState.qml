import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// A failed read: an error sign, the message and, with a retry action, "Retry".
Item {
    id: root

    property string message: ""
    property var retry: null

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 16

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 48
            color: "#EF4444"
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: root.message
            font.pixelSize: AppTypography.scaled(16)
        }
        LabelButton {
            objectName: "errorStateRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: typeof root.retry === "function"
            flat: true
            icon.source: ""
            text: "Retry"
            onClicked: root.retry()
            AppIcon {
                name: "refresh"
                size: 18
                color: parent.Material.accentColor
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.contentItem.left
                anchors.rightMargin: 4
            }
            leftPadding: 36
        }
    }
}
