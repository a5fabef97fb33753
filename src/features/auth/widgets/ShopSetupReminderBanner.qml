import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.auth

// A one-line reminder for an owner who skipped shop set-up.
Rectangle {
    id: banner
    objectName: "shopSetupReminderBanner"

    // "Add details": the shell holding the banner opens the shop's settings.
    signal addDetailsRequested()

    readonly property ShopSetupReminderBannerModel viewModel: ShopSetupReminderBannerModel {}

    visible: viewModel.shown
    implicitHeight: visible ? row.implicitHeight + 12 : 0
    color: "#FEF3C7"

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 10
        Label { text: "🏪"; font.pixelSize: 18 }
        Label {
            Layout.fillWidth: true
            elide: Text.ElideRight
            color: "#92400E"
            text: "Add your shop details so they appear on bills and your menu."
        }
        LabelButton {
            objectName: "addShopDetailsButton"
            flat: true
            text: "Add details"
            Material.foreground: "#B45309"
            onClicked: banner.addDetailsRequested()
        }
        ToolButton {
            id: dismissButton
            objectName: "dismissShopReminder"
            text: "✕"
            Accessible.name: "Dismiss"
            PlainToolTip { visible: dismissButton.hovered; text: "Dismiss" }
            onClicked: banner.viewModel.dismiss()
        }
    }
}
