/*
 * Builds the three onboarding services from what the shared set already holds and registers them
 * in that same set. The module owns them, so they live exactly as long as it does or until
 * `provide` runs again.
 */
#include "features/onboarding/onboarding_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/platform/identity_service.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "features/onboarding/services/nps_survey_service.h"
#include "features/onboarding/services/onboarding_service.h"
#include "features/onboarding/services/privacy_consent_service.h"

struct OnboardingModule::Services
{
    explicit Services(const ServiceSet& set)
        : onboarding(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<ErrorLoggingService>()),
          privacyConsent(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<OfflineStorageService>(),
                         set.get<ErrorLoggingService>(), set.get<Clock>(), set.find<IdentityService>()),
          survey(set.get<AppDatabase>(), set.get<OfflineStorageService>(), set.get<ErrorLoggingService>(), set.get<Clock>())
    {
    }

    OnboardingService onboarding;
    PrivacyConsentService privacyConsent;
    NpsSurveyService survey;
};

// Constructor and destructor are defined here because the unique_ptr needs the complete `Services`
// type to delete it.
OnboardingModule::OnboardingModule() = default;
OnboardingModule::~OnboardingModule() = default;

void OnboardingModule::provide(ServiceSet& services)
{
    // All dependencies are looked up during this construction, so the set must hold them before
    // `provide` is called.
    m_services = std::make_unique<Services>(services);
    services.add(m_services->onboarding);
    services.add(m_services->privacyConsent);
    services.add(m_services->survey);
}

QList<ScreenDescriptor> OnboardingModule::screens() const
{
    // The module contributes services alone and registers no screen.
    return {};
}
