/*
 * Reads the checklist's flags out of a stored profile into a plain value that can be compared.
 */
#include "features/onboarding/models/onboarding_progress.h"

#include "features/onboarding/services/onboarding_service.h"

OnboardingProgress OnboardingProgress::fromProfile(const std::optional<QVariantMap>& profile)
{
    const QVariant stored = profile ? profile->value(QString::fromLatin1(OnboardingService::mapKey)) : QVariant();
    const QVariantMap onboarding = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    OnboardingProgress progress;
    // Set even when there is no profile, so `shows` can tell a document read with no steps done,
    // which shows the card, from one not yet read, which hides it.
    progress.read = true;
    progress.dismissed = OnboardingService::isSet(onboarding, OnboardingService::dismissed);
    progress.firstProductAdded = OnboardingService::isSet(onboarding, OnboardingService::firstProductAdded);
    progress.firstBillCreated = OnboardingService::isSet(onboarding, OnboardingService::firstBillCreated);
    progress.firstCustomerAdded = OnboardingService::isSet(onboarding, OnboardingService::firstCustomerAdded);
    return progress;
}
