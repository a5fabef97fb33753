/*
 * Starts the start-up prompts one after the other when the first frame, the services and the
 * user's profile are all there. firstFrameShown() and changes of the watched profile both lead to
 * startWhenReady(), which may be called repeatedly but starts the sequence at most once. The
 * sequence then runs as a coroutine on its own copy of the profile and on guarded dialog pointers,
 * handing each service a callback that opens its dialog.
 */
#include "features/onboarding/widgets/start_prompts_model.h"

#include "core/modules/service_set.h"
#include "core/data/app_database.h"
#include "features/auth/providers/auth_providers.h"
#include "features/onboarding/services/nps_survey_service.h"
#include "features/onboarding/services/privacy_consent_service.h"
#include "features/onboarding/widgets/nps_survey_dialog_model.h"
#include "features/onboarding/widgets/privacy_consent_dialog_model.h"
#include "core/providers/provider_scope.h"

namespace {

QCoro::Task<> askConsent(QPointer<PrivacyConsentDialogModel> dialog, QString userId)
{
    // A dialog that has gone counts as closed: the task finishes at once, so the service is not
    // left waiting.
    if (dialog)
        co_await dialog->ask(userId);
}

QCoro::Task<> askSurvey(QPointer<NpsSurveyDialogModel> dialog, QString id)
{
    if (dialog)
        co_await dialog->ask(id);
}

// The services outlive every screen; the dialogs are reached only through their pointers.
QCoro::Task<> askInTurn(PrivacyConsentService* consent, NpsSurveyService* survey, UserModel profile,
                        QPointer<PrivacyConsentDialogModel> consentDialog, QPointer<NpsSurveyDialogModel> surveyDialog)
{
    if (consent) {
        PrivacyConsentService::OpenDialog open = [consentDialog, id = profile.id] { return askConsent(consentDialog, id); };
        // Awaited before the survey is looked at, so the survey step begins after the consent step
        // has ended. An exception here skips the survey too.
        co_await consent->showIfRequired(profile.consentVersion, profile.id, std::move(open));
    }
    // Tested after the consent wait, during which the survey dialog may have been destroyed.
    if (survey && surveyDialog) {
        NpsSurveyService::OpenDialog open = [surveyDialog, id = profile.id] { return askSurvey(surveyDialog, id); };
        co_await survey->showIfEligible(profile.createdAt.toDateTime(), profile.id, std::move(open));
    }
}

}

StartPromptsModel::StartPromptsModel(QObject* parent) : ScreenModel(parent) {}

StartPromptsModel::StartPromptsModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

StartPromptsModel::~StartPromptsModel() = default;

void StartPromptsModel::attach(const ServiceSet* services)
{
    setStatus(Status::Ready);
    m_services = services;
    if (!services)
        return;
    m_consentService = services->find<PrivacyConsentService>();
    m_surveyService = services->find<NpsSurveyService>();
    m_profile = services->get<ProviderScope>().watch<CurrentUserProvider>();
    connect(m_profile.get(), &ProviderBase::changed, this, &StartPromptsModel::startWhenReady);
}

void StartPromptsModel::setConsent(PrivacyConsentDialogModel* consent)
{
    if (m_consent == consent)
        return;
    m_consent = consent;
    emit dialogsChanged();
}

void StartPromptsModel::setSurvey(NpsSurveyDialogModel* survey)
{
    if (m_survey == survey)
        return;
    m_survey = survey;
    emit dialogsChanged();
}

void StartPromptsModel::firstFrameShown()
{
    m_frameShown = true;
    startWhenReady();
}

void StartPromptsModel::startWhenReady()
{
    if (m_started || !m_frameShown || !m_services || !m_profile || m_services->get<AppDatabase>().isDemo())
        return;
    const std::optional<UserModel> profile = m_profile->value();
    if (!profile || profile->id.isEmpty())
        return;
    // Set before the run, so a profile change while the prompts are open does not start them
    // again.
    m_started = true;
    // Takes the dialogs as they are now; one set later through setConsent() or setSurvey() is not
    // used by this run. Failures are dropped without a message.
    run(askInTurn(m_consentService, m_surveyService, *profile, m_consent, m_survey), [] {},
        [](const QString&) {});
}
