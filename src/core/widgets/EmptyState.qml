import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design

// The placeholder of an empty list: an icon in a ringed circle, a title, a message and, when
// both a label and an action are given, a button.
Flickable {
    id: root

    property string icon: "inbox"
    property string title: ""
    property string message: ""
    property string actionLabel: ""
    property var action: null
    readonly property bool showsAction: actionLabel.length > 0 && typeof action === "function"

    contentHeight: Math.max(column.implicitHeight + 64, height)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Item {
        width: root.width
        height: Math.max(column.implicitHeight, root.height - 64)
        y: 32

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 16

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                radius: 48
                color: "white"
                border.width: 4
                border.color: AppColors.primaryBg
                AppIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 48
                    color: AppColors.primary
                }
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: AppTypography.scaled(22)
                font.bold: true
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: root.message
                color: "#64748B"
                lineHeight: 1.5
            }
            LabelButton {
                objectName: "emptyStateAction"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.showsAction
                highlighted: true
                text: root.actionLabel
                onClicked: root.action()
            }
        }
    }
}
