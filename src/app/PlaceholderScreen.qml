import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import core.design
import core.routing
import core.widgets
import features.billing

// Stands in for a screen that is not part of this build yet: names it and what it was given,
// says it is on its way, and leads back. Inside the store's shell the sidebar and header stay.
Page {
    id: placeholder
    objectName: "placeholderPage"

    property string screenName: ""
    property var arguments: ({})

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 10
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "construction"
            size: 40
            opacity: 0.6
        }
        Label {
            objectName: "placeholderName"
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: placeholder.screenName
            font.pixelSize: AppTypography.scaled(22)
        }
        Label {
            objectName: "placeholderNote"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: "This page is still being built. It will open here once it is ready."
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            visible: text.length > 0
            opacity: 0.6
            text: Object.keys(placeholder.arguments).map(k => k + ": " + placeholder.arguments[k]).join("   ")
        }
        LabelButton {
            objectName: "placeholderBack"
            Layout.alignment: Qt.AlignHCenter
            text: "Back"
            onClicked: Navigator.back(BillingRoutes.billing)
        }
    }
}
