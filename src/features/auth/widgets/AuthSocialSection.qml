import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design

// The Google part of the sign-in form: the button, then "OR" between two lines.
ColumnLayout {
    id: section

    property var onGoogle: null
    // The main button height for the window width.
    property real buttonHeight: 48

    spacing: 16

    Button {
        id: googleButton
        objectName: "googleButton"
        Layout.fillWidth: true
        Layout.preferredHeight: section.buttonHeight
        flat: false
        highlighted: false
        Material.background: "white"
        Material.foreground: "#1E293B"
        Material.elevation: 0
        contentItem: Row {
            spacing: 10
            anchors.centerIn: parent
            Image {
                source: "../assets/icons/google_logo.svg"
                sourceSize: Qt.size(22, 22)
                width: 22; height: 22
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: "Continue with Google"
                font.pixelSize: AppTypography.scaled(14)
                font.weight: Font.DemiBold
                color: "#1E293B"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            radius: 10
            color: googleButton.down ? "#F1F5F9" : "white"
            border.color: "#E2E8F0"
            border.width: 1
        }
        onClicked: if (section.onGoogle) section.onGoogle()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Rectangle { Layout.fillWidth: true; height: 1; color: "#E2E8F0" }
        Label { text: "OR"; color: "#94A3B8"; font.pixelSize: AppTypography.scaled(13) }
        Rectangle { Layout.fillWidth: true; height: 1; color: "#E2E8F0" }
    }
}
