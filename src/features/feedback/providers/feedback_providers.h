#pragma once
#include "core/providers/provider.h"
#include "features/feedback/services/feedback_service.h"

// The store's averages over all of its feedback, read once per build; made again when a demo
// starts, is reset or ends.
class AverageRatingsProvider : public AsyncProvider<AverageRatings>
{
protected:
    QCoro::Task<AverageRatings> build(ProviderRef ref) override;
};

// The 50 newest entries, live; followed anew when a demo starts, is reset or ends.
class RecentFeedbackProvider : public StreamProvider<QList<FeedbackModel>>
{
protected:
    SnapshotStream<QList<FeedbackModel>> build(ProviderRef ref) override;
};

// One guest's history, keyed by the tapped entry (`key`); followed anew when a demo starts,
// is reset or ends, and when the active store changes.
class CustomerFeedbackProvider : public StreamProvider<QList<FeedbackModel>>
{
public:
    static QVariant key(const FeedbackModel& entry) { return QVariant::fromValue(entry); }

protected:
    SnapshotStream<QList<FeedbackModel>> build(ProviderRef ref) override;
};
