#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class CurrentUserProvider;
class NpsSurveyDialogModel;
class NpsSurveyService;
class PrivacyConsentDialogModel;
class PrivacyConsentService;

// What the till asks once its first frame is up, outside a demo and once the signed-in
// profile has loaded: the privacy consent, then the satisfaction survey, each in its dialog.
// Runs once per model.
class StartPromptsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PrivacyConsentDialogModel* consent READ consent WRITE setConsent NOTIFY dialogsChanged)
    Q_PROPERTY(NpsSurveyDialogModel* survey READ survey WRITE setSurvey NOTIFY dialogsChanged)
public:
    explicit StartPromptsModel(QObject* parent = nullptr);
    explicit StartPromptsModel(const ServiceSet& services, QObject* parent = nullptr);
    ~StartPromptsModel() override;

    PrivacyConsentDialogModel* consent() const { return m_consent; }
    void setConsent(PrivacyConsentDialogModel* consent);
    NpsSurveyDialogModel* survey() const { return m_survey; }
    void setSurvey(NpsSurveyDialogModel* survey);

    Q_INVOKABLE void firstFrameShown();
    // Whether the prompts have been started.
    bool started() const { return m_started; }

signals:
    void dialogsChanged();

private:
    void attach(const ServiceSet* services) override;
    void startWhenReady();

    const ServiceSet* m_services = nullptr;
    PrivacyConsentService* m_consentService = nullptr;
    NpsSurveyService* m_surveyService = nullptr;
    ProviderHandle<CurrentUserProvider> m_profile;
    QPointer<PrivacyConsentDialogModel> m_consent;
    QPointer<NpsSurveyDialogModel> m_survey;
    bool m_frameShown = false;
    bool m_started = false;
};
