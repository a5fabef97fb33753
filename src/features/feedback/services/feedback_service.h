#pragma once
#include "core/data/db/snapshot_stream.h"
#include "models/feedback_model.h"

#include <QCoroTask>
#include <QList>

class ActiveStoreManager;
class AppDatabase;
class Clock;

// The means of a store's ratings over all of its feedback.
struct AverageRatings
{
    double food = 0;
    double service = 0;
    double ambiance = 0;
    // The mean of each entry's own mean of its three ratings.
    double overall = 0;
    friend bool operator==(const AverageRatings&, const AverageRatings&) = default;
};

// Read-only access to the active store's `feedback`: the guests' pages write it. The store is
// the one active at each call.
class FeedbackService
{
public:
    static constexpr int recentCount = 50;

    FeedbackService(const AppDatabase& database, const ActiveStoreManager& store, const Clock& clock)
        : m_database(database), m_store(store), m_clock(clock) {}

    // One read of every entry; all zero without any. A failed read is passed on.
    QCoro::Task<AverageRatings> getAverageRatings() const;
    // The 50 newest entries, newest first, live.
    SnapshotStream<QList<FeedbackModel>> recentFeedbackStream() const;
    // Every entry of the entry's guest, newest first, live: those stored with exactly its phone
    // when it has one, else with exactly its name when that is usable, else the entry alone
    // while its document exists.
    SnapshotStream<QList<FeedbackModel>> customerFeedbackStream(const FeedbackModel& entry) const;

    // A phone other than blanks.
    static bool hasPhone(const FeedbackModel& entry);
    // A name other than blanks and, trimmed, other than "anonymous" in any case.
    static bool hasUsableName(const FeedbackModel& entry);

    // The mean of an entry's three ratings, 0 for an entry without ratings.
    static double meanOf(const FeedbackModel& entry);

private:
    const AppDatabase& m_database;
    const ActiveStoreManager& m_store;
    const Clock& m_clock;
};
