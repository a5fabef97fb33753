import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import core.design
import core.widgets

// Shown by a feature screen in place of its content when its route may not be viewed.
Item {
    id: root
    property string message

    AppCard {
        objectName: "permissionDeniedCard"
        anchors.centerIn: parent
        width: Math.min(460, root.width - 32)
        padding: 24

        ColumnLayout {
            width: parent.width
            spacing: 12

            IconImage {
                objectName: "permissionDeniedIcon"
                Layout.alignment: Qt.AlignHCenter
                source: "icons/lock.svg"
                sourceSize: Qt.size(42, 42)
                color: Material.color(Material.Red)
            }
            Label {
                objectName: "permissionDeniedTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "You have no permission"
                font.pixelSize: AppTypography.scaled(20)
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "permissionDeniedMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.message
                textFormat: Text.PlainText
                color: Material.secondaryTextColor
                font.pixelSize: AppTypography.scaled(14)
                wrapMode: Text.Wrap
            }
        }
    }
}
