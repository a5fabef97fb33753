#include "features/onboarding/onboarding_module.h"

OnboardingModule::OnboardingModule(CoreServices services)
    : m_onboarding(services.database, services.activeStore, services.errorLog),
      m_privacyConsent(services.database, services.activeStore, services.settingsStore, services.errorLog,
                       services.clock, services.identity),
      m_survey(services.database, services.settingsStore, services.errorLog, services.clock)
{
}
