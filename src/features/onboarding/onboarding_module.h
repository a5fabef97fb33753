#pragma once
#include "features/onboarding/services/nps_survey_service.h"
#include "features/onboarding/services/onboarding_service.h"
#include "features/onboarding/services/privacy_consent_service.h"

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ErrorLoggingService;
class IdentityService;
class OfflineStorageService;

// A new owner's first steps: the "Getting Started" checklist, the privacy consent with the
// personal data export, and the satisfaction survey. It owns their services, so every screen
// shares one in-flight check per user.
class OnboardingModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        Clock& clock;
        const OfflineStorageService& settingsStore;
        ErrorLoggingService& errorLog;
        // Whose e-mail the export names; none: null.
        IdentityService* identity = nullptr;
    };

    explicit OnboardingModule(CoreServices services);

    OnboardingService& onboarding() { return m_onboarding; }
    PrivacyConsentService& privacyConsent() { return m_privacyConsent; }
    NpsSurveyService& survey() { return m_survey; }

private:
    OnboardingService m_onboarding;
    PrivacyConsentService m_privacyConsent;
    NpsSurveyService m_survey;
};
