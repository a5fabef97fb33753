import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import features.onboarding

// The till's start prompts: the consent dialog, then the survey, asked once the window has
// drawn its first frame.
Item {
    id: prompts

    readonly property StartPromptsModel viewModel: StartPromptsModel {
        id: model
        consent: consentDialog.viewModel
        survey: surveyDialog.viewModel
    }

    // Popups in the overlay do not inherit the page's theme.
    PrivacyConsentDialog { id: consentDialog; objectName: "privacyConsentDialog"; Material.theme: prompts.Material.theme }
    NpsSurveyDialog { id: surveyDialog; objectName: "npsSurveyDialog"; Material.theme: prompts.Material.theme }

    Connections {
        id: firstFrame
        target: prompts.Window.window
        enabled: target !== null
        function onFrameSwapped() {
            model.firstFrameShown()
            firstFrame.enabled = false
        }
    }
}
