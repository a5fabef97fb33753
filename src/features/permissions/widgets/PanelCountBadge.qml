import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import features.permissions
import core.design

// How many panels the permission editors offer.
Rectangle {
    id: root
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Qt.alpha(Material.primary, 0.12)

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6
        IconImage {
            source: "icons/dashboard.svg"
            sourceSize: Qt.size(16, 16)
            color: Material.primary
        }
        Label {
            objectName: "panelCountLabel"
            text: PermissionCatalog.panelCount + " panels"
            font.pixelSize: AppTypography.scaled(12)
        }
    }
}
