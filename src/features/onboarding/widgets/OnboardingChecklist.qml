import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.onboarding
import core.routing

// The "Getting Started" card over the top right of the till: three first steps, each open one
// leading to its page (pushed, so back returns here), and a close button that dismisses it
// for good.
AppCard {
    id: card

    readonly property OnboardingChecklistModel viewModel: OnboardingChecklistModel { id: checklist }

    // The page's layouts that carry the card.
    property bool allowed: true

    visible: allowed && checklist.shows
    width: 300
    padding: 16

    contentItem: ColumnLayout {
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: "checklist"; size: 20; color: "#2563EB" }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: checklist.titleText
                font.pixelSize: AppTypography.scaled(16)
                font.weight: Font.Bold
            }
            Label {
                objectName: "checklistProgress"
                textFormat: Text.PlainText
                text: checklist.progressText
                font.pixelSize: AppTypography.scaled(13)
                color: "#64748B"
            }
            ToolButton {
                objectName: "checklistClose"
                implicitWidth: 30
                implicitHeight: 30
                padding: 0
                contentItem: AppIcon { name: "close"; size: 18; color: "#94A3B8" }
                onClicked: checklist.dismiss()
            }
        }

        Repeater {
            model: checklist.items
            ItemDelegate {
                id: line
                required property var modelData
                objectName: "checklistItem"
                Layout.fillWidth: true
                padding: 6
                enabled: !modelData.done
                onClicked: Navigator.push(modelData.route)
                contentItem: RowLayout {
                    spacing: 10
                    AppIcon {
                        name: line.modelData.done ? "check_circle" : "radio_button_unchecked"
                        size: 20
                        color: line.modelData.done ? "#22C55E" : "#94A3B8"
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: line.modelData.text
                        font.strikeout: line.modelData.done
                        color: line.modelData.done ? "#94A3B8" : (card.dark ? "#F1F5F9" : "#0F172A")
                    }
                    AppIcon {
                        visible: !line.modelData.done
                        name: "chevron_right"
                        size: 18
                        color: "#94A3B8"
                    }
                }
            }
        }
    }
}
