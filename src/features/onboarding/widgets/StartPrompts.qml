import QtQuick
import QtQuick.Controls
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

    PrivacyConsentDialog { id: consentDialog; objectName: "privacyConsentDialog" }
    NpsSurveyDialog { id: surveyDialog; objectName: "npsSurveyDialog" }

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
