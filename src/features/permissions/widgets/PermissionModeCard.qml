import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import core.design
import core.widgets

// The permission editors' mode choice: a hint on the left, the caller's mode selector and the
// panel count on the right; one column below 680 pixels.
AppCard {
    id: root
    property string description
    // The caller's selector over the three modes.
    property Component modeSelector
    readonly property bool wide: width >= 680

    padding: 16

    GridLayout {
        width: parent.width
        columns: root.wide ? 2 : 1
        columnSpacing: 16
        rowSpacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            IconImage {
                Layout.alignment: Qt.AlignTop
                source: "icons/tune.svg"
                sourceSize: Qt.size(18, 18)
                color: Material.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    text: "Permission Mode"
                    font.pixelSize: AppTypography.scaled(16)
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "permissionModeDescription"
                    Layout.fillWidth: true
                    text: root.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTypography.scaled(12)
                    color: Material.secondaryTextColor
                }
            }
        }

        RowLayout {
            objectName: "permissionModeSelectorRow"
            Layout.fillWidth: !root.wide
            Layout.preferredWidth: root.wide ? 330 : -1
            spacing: 8
            Loader {
                Layout.fillWidth: true
                sourceComponent: root.modeSelector
            }
            PanelCountBadge {}
        }
    }
}
