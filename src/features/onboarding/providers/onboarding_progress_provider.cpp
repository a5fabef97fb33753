/*
 * Streams the user's profile document as checklist progress.
 */
#include "features/onboarding/providers/onboarding_progress_provider.h"

#include "core/data/db/snapshots.h"
#include "core/providers/stream_values.h"
#include "features/onboarding/services/onboarding_service.h"

SnapshotStream<OnboardingProgress> OnboardingProgressProvider::build(ProviderRef ref)
{
    // Both calls are made for their effect on `ref`; their results are dropped.
    ref.demoGeneration();
    ref.userId();
    const std::optional<DocumentReference> user = ref.service<OnboardingService>().userRef();
    // A default progress has `read` false, so the stream's single value keeps the card hidden.
    if (!user)
        return singleValueStream(OnboardingProgress{});
    return mapStream<OnboardingProgress>(user->snapshots(), [](const DocumentSnapshot& snapshot) {
        return OnboardingProgress::fromProfile(snapshot.data());
    });
}
