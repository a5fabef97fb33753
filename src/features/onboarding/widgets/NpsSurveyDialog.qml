import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.onboarding

// The recommendation question: open while its model asks; a tap outside or escape closes it
// and stores nothing.
AppDialog {
    id: dialog

    readonly property NpsSurveyDialogModel viewModel: NpsSurveyDialogModel { id: survey }

    Connections {
        target: survey
        function onChanged() {
            if (survey.isOpen && !dialog.visible)
                dialog.open()
            else if (!survey.isOpen && dialog.visible)
                dialog.close()
        }
    }
    modal: true
    Overlay.modal: ModalDim { dark: dialog.dark }
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    padding: 24
    onClosed: survey.dismiss()

    // Made when first shown: it waits closed on every till.
    contentItem: Loader {
        active: dialog.visible || item !== null
        sourceComponent: ColumnLayout {
            spacing: 12

            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: survey.titleText
                font.pixelSize: AppTypography.scaled(20)
                font.weight: Font.Bold
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: survey.questionText
                font.pixelSize: AppTypography.scaled(14)
                color: dialog.dark ? "#CBD5E1" : "#475569"
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: 11
                    AbstractButton {
                        id: chip
                        required property int index
                        objectName: "surveyChip" + index
                        readonly property bool chosen: survey.score === index
                        implicitWidth: 44
                        implicitHeight: 36
                        onClicked: survey.toggleChip(index)
                        background: Rectangle {
                            radius: 18
                            color: chip.chosen ? AppColors.primary : (dialog.dark ? "#334155" : "#F1F5F9")
                            border.color: chip.chosen ? AppColors.primary : (dialog.dark ? "#475569" : "#CBD5E1")
                        }
                        contentItem: Label {
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: String(chip.index)
                            font.weight: chip.chosen ? Font.Bold : Font.Normal
                            color: chip.chosen ? "#FFFFFF" : (dialog.dark ? "#F1F5F9" : "#0F172A")
                        }
                    }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                LabelButton {
                    objectName: "surveySkip"
                    flat: true
                    text: "Skip"
                    onClicked: survey.skip()
                }
                LabelButton {
                    objectName: "surveySubmit"
                    highlighted: true
                    Material.accent: AppColors.primary
                    text: "Submit"
                    enabled: survey.canSubmit
                    onClicked: survey.submit()
                }
            }
        }
    }
}
