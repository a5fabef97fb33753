import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import shared.widgets

// The points panel of a checkout, over its LoyaltyCheckoutModel. On the cart by default; a host
// that bills something else sets viewModel.customerId and the amounts and handles the model's
// applyPoints and removePoints signals.
ColumnLayout {
    id: panel

    property bool redemptionAllowed: true
    readonly property LoyaltyCheckoutModel viewModel: model
    readonly property int status: model.status
    readonly property ShellPalette shades: ShellPalette { dark: panel.Material.theme === Material.Dark }

    visible: model.offered
    spacing: 6

    LoyaltyCheckoutModel {
        id: model
        redemptionAllowed: panel.redemptionAllowed
        enabled: panel.enabled
    }

    ProgressBar {
        objectName: "loyaltyLoading"
        Layout.fillWidth: true
        visible: panel.status === ScreenModel.Loading
        indeterminate: visible
    }

    Label {
        objectName: "loyaltyStatus"
        Layout.fillWidth: true
        visible: text.length > 0
        textFormat: Text.PlainText
        text: model.statusText
        wrapMode: Text.Wrap
        font.pixelSize: model.rewardsUnavailable ? 14 : 12
        color: model.rewardsUnavailable ? Material.color(Material.Red) : panel.shades.text
        opacity: model.rewardsUnavailable ? 1 : 0.75
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: panel.status === ScreenModel.Ready
        spacing: 6

        Label {
            objectName: "loyaltyStanding"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: model.standingText
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }

        Label {
            objectName: "loyaltyCreditNote"
            Layout.fillWidth: true
            visible: text.length > 0
            textFormat: Text.PlainText
            text: model.creditNoteText
            wrapMode: Text.Wrap
            font.pixelSize: AppTypography.scaled(12)
            opacity: 0.75
        }

        RowLayout {
            Layout.fillWidth: true
            visible: model.showsPointsField
            spacing: 8
            TextField {
                id: pointsField
                objectName: "pointsField"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                placeholderText: "Points to redeem"
                inputMethodHints: Qt.ImhDigitsOnly
                font.pixelSize: AppTypography.scaled(14)
                topPadding: 8
                bottomPadding: pointsError.visible ? pointsError.height + 10 : 8
                text: model.pointsText
                onTextEdited: model.pointsText = text
                onAccepted: model.usePoints()
                Label {
                    id: pointsError
                    objectName: "pointsError"
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    visible: text.length > 0
                    textFormat: Text.PlainText
                    text: model.pointsError
                    color: Material.color(Material.Red)
                    font.pixelSize: AppTypography.scaled(12)
                }
            }
            Button {
                objectName: "usePoints"
                Layout.alignment: Qt.AlignTop
                text: "Use points"
                onClicked: model.usePoints()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: model.showsApplied
            spacing: 4
            Label {
                objectName: "loyaltyApplied"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: model.appliedText
                color: "#16A34A"
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "removePoints"
                implicitWidth: 32
                implicitHeight: 32
                contentItem: AppIcon { name: "close"; size: 18; color: panel.shades.secondaryText }
                ToolTip.visible: hovered
                ToolTip.text: "Remove points"
                onClicked: model.removeRedemption()
            }
        }

        Label {
            objectName: "loyaltyFootnote"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: model.footnote
            wrapMode: Text.Wrap
            font.pixelSize: AppTypography.scaled(11)
            opacity: 0.6
        }
    }
}
