import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.widgets

// One row of a report's list: an optional round rank badge or icon, a name over a line of
// detail, and at the end a bold value or an icon. Names come from the store and show as plain text.
AppCard {
    id: card
    padding: 0

    required property ShellPalette shades
    property string badge: ""
    property string leadingIcon: ""
    property string title: ""
    property string subtitle: ""
    property string value: ""
    property string trailingIcon: ""
    property color trailingColor: shades.text

    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Rectangle {
            visible: card.badge !== ""
            implicitWidth: 32
            implicitHeight: 32
            radius: 16
            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15)
            Label { anchors.centerIn: parent; text: card.badge; color: AppColors.primary; font.bold: true }
        }
        AppIcon {
            visible: card.leadingIcon !== ""
            name: card.leadingIcon
            size: 22
            color: card.shades.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
                color: card.shades.text
            }
            Label {
                visible: card.subtitle !== ""
                text: card.subtitle
                textFormat: Text.PlainText
                color: card.shades.secondaryText
            }
        }
        Label {
            visible: card.value !== ""
            text: card.value
            font.bold: true
            color: card.shades.text
        }
        AppIcon {
            visible: card.trailingIcon !== ""
            name: card.trailingIcon
            size: 22
            color: card.trailingColor
        }
    }
}
