#pragma once
#include "core/providers/provider.h"
#include "features/onboarding/models/onboarding_progress.h"

// The signed-in identity's onboarding steps, live from users/<uid> in the database in use;
// an unread progress (the card shows nothing) with nobody signed in.
class OnboardingProgressProvider : public StreamProvider<OnboardingProgress>
{
    SnapshotStream<OnboardingProgress> build(ProviderRef ref) override;
};
