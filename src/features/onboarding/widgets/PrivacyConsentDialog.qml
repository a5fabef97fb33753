import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.design
import core.widgets
import features.onboarding

// The consent dialog: open while its model asks; neither a tap outside nor escape closes it.
AppDialog {
    id: dialog

    readonly property PrivacyConsentDialogModel viewModel: PrivacyConsentDialogModel { id: consent }

    Connections {
        target: consent
        function onChanged() {
            if (consent.isOpen && !dialog.visible)
                dialog.open()
            else if (!consent.isOpen && dialog.visible)
                dialog.close()
        }
    }
    modal: true
    Overlay.modal: ModalDim { dark: dialog.dark }
    closePolicy: Popup.NoAutoClose
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    padding: 24

    header: RowLayout {
        spacing: 10
        Item { width: 14 }
        AppIcon { name: "privacy_tip"; size: 24; color: AppColors.primary; Layout.topMargin: 20 }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 20
            textFormat: Text.PlainText
            text: consent.titleText
            font.pixelSize: AppTypography.scaled(20)
            font.weight: Font.Bold
        }
    }

    // Made when first shown: it waits closed on every till.
    contentItem: Loader {
        active: dialog.visible || item !== null
        sourceComponent: ColumnLayout {
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: noticeLabel.implicitHeight + 24
                radius: 8
                color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.1)
                Label {
                    id: noticeLabel
                    anchors.fill: parent
                    anchors.margins: 12
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: consent.noticeText
                    font.pixelSize: AppTypography.scaled(13)
                }
            }

            Repeater {
                model: [
                    { lead: consent.privacyLeadText, link: consent.privacyLinkText, privacy: true },
                    { lead: consent.termsLeadText, link: consent.termsLinkText, privacy: false }
                ]
                RowLayout {
                    id: line
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4
                    CheckBox {
                        objectName: line.modelData.privacy ? "consentPrivacyBox" : "consentTermsBox"
                        checked: line.modelData.privacy ? consent.privacyTicked : consent.termsTicked
                        onToggled: {
                            if (line.modelData.privacy)
                                consent.privacyTicked = checked
                            else
                                consent.termsTicked = checked
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: line.modelData.lead
                        font.pixelSize: AppTypography.scaled(13)
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: line.modelData.link
                        font.pixelSize: AppTypography.scaled(13)
                        font.underline: true
                        color: AppColors.primary
                        TapHandler {
                            onTapped: line.modelData.privacy ? consent.openPrivacyPolicy() : consent.openTermsOfService()
                        }
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: consent.requirementText
                font.italic: true
                font.pixelSize: AppTypography.scaled(12)
                color: dialog.dark ? "#94A3B8" : "#64748B"
            }

            AppButton {
                objectName: "consentAccept"
                Layout.fillWidth: true
                implicitHeight: 48
                // "&" would mark a shortcut letter.
                label: consent.acceptText.replace("&", "&&")
                busy: consent.saving
                enabled: consent.canAccept
                backgroundColor: AppColors.primary
                tapAction: () => consent.accept()
            }
        }
    }
}
