#include "features/feedback/services/feedback_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/data/db/query.h"
#include "core/providers/stream_values.h"
#include "models/read_record.h"

#include <algorithm>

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

bool FeedbackService::hasPhone(const FeedbackModel& entry)
{
    return entry.customerPhone && !entry.customerPhone->trimmed().isEmpty();
}

bool FeedbackService::hasUsableName(const FeedbackModel& entry)
{
    const QString name = entry.customerName.value_or(QString()).trimmed();
    return !name.isEmpty() && name.toLower() != QLatin1String("anonymous");
}

SnapshotStream<QList<FeedbackModel>> FeedbackService::customerFeedbackStream(const FeedbackModel& entry) const
{
    const CollectionReference feedback = feedbackOf(m_database, m_store);
    const Clock& clock = m_clock;
    if (!hasPhone(entry) && !hasUsableName(entry)) {
        const QString id = entry.id;
        return mapStream<QList<FeedbackModel>>(feedback.doc(id).snapshots(), [&clock, id](const DocumentSnapshot& snapshot) {
            QList<FeedbackModel> alone;
            if (snapshot.exists())
                if (const ReadResult<FeedbackModel> read = FeedbackModel::fromFirestore(id, *snapshot.data(), clock); read.ok())
                    alone.append(read.value());
            return alone;
        });
    }
    // The stored value, blanks and all: the guest's other entries carry exactly the same.
    const Query sameGuest = hasPhone(entry)
                                ? feedback.where(FieldPath(QStringLiteral("customerPhone")), FilterOperator::IsEqualTo,
                                                 *entry.customerPhone)
                                : feedback.where(FieldPath(QStringLiteral("customerName")), FilterOperator::IsEqualTo,
                                                 *entry.customerName);
    return mapStream<QList<FeedbackModel>>(sameGuest.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<FeedbackModel> entries = readRecords<FeedbackModel>(snapshot, clock);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const FeedbackModel& a, const FeedbackModel& b) { return b.createdAt < a.createdAt; });
        return entries;
    });
}
