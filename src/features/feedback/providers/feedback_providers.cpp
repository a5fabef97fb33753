/*
 * Connects the feedback service to the provider system: one averages read and two live lists. Each
 * build reads the demo state and discards the result; the reads are there so that a demo change
 * runs the build again.
 */
#include "features/feedback/providers/feedback_providers.h"

#include "features/auth/providers/auth_providers.h"

QCoro::Task<AverageRatings> AverageRatingsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.watch<IsDemoModeProvider>();
    const FeedbackService& feedback = ref.service<const FeedbackService>();
    co_return co_await feedback.getAverageRatings();
}

SnapshotStream<QList<FeedbackModel>> RecentFeedbackProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.watch<IsDemoModeProvider>();
    return ref.service<const FeedbackService>().recentFeedbackStream();
}

SnapshotStream<QList<FeedbackModel>> CustomerFeedbackProvider::build(ProviderRef ref)
{
    // Expects the variant made by key(); one holding an unrelated type would yield a
    // default-constructed entry.
    const FeedbackModel entry = ref.key().value<FeedbackModel>();
    ref.demoGeneration();
    ref.watch<IsDemoModeProvider>();
    // Read only to tie this build to the active store.
    ref.activeStoreId();
    return ref.service<const FeedbackService>().customerFeedbackStream(entry);
}
