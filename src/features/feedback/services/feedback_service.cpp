#include "features/feedback/services/feedback_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/data/db/query.h"
#include "core/providers/stream_values.h"
#include "models/read_record.h"

namespace {

CollectionReference feedbackOf(const AppDatabase& database, const ActiveStoreManager& store)
{
    const QString base = store.basePath();
    if (base.isEmpty())
        throw DatabaseError::state(QStringLiteral("No active store selected."));
    return database.database().collection(base + QStringLiteral("/feedback"));
}

}  // namespace

double FeedbackService::meanOf(const FeedbackModel& entry)
{
    return (entry.foodRating + entry.serviceRating + entry.ambianceRating) / 3.0;
}

QCoro::Task<AverageRatings> FeedbackService::getAverageRatings() const
{
    const CollectionReference feedback = feedbackOf(m_database, m_store);
    const QuerySnapshot snapshot = co_await feedback.get();
    const QList<FeedbackModel> entries = readRecords<FeedbackModel>(snapshot, m_clock);
    AverageRatings averages;
    if (entries.isEmpty())
        co_return averages;
    for (const FeedbackModel& entry : entries) {
        averages.food += entry.foodRating;
        averages.service += entry.serviceRating;
        averages.ambiance += entry.ambianceRating;
        averages.overall += meanOf(entry);
    }
    const double count = double(entries.size());
    averages.food /= count;
    averages.service /= count;
    averages.ambiance /= count;
    averages.overall /= count;
    co_return averages;
}

SnapshotStream<QList<FeedbackModel>> FeedbackService::recentFeedbackStream() const
{
    const Query newest =
        feedbackOf(m_database, m_store).orderBy(FieldPath(QStringLiteral("createdAt")), true).limit(recentCount);
    const Clock& clock = m_clock;
    return mapStream<QList<FeedbackModel>>(newest.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return readRecords<FeedbackModel>(snapshot, clock);
    });
}
