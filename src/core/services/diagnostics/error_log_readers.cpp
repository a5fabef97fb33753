// The operator console's readers of the error log.
#include "core/services/diagnostics/error_logging_service.h"

#include "core/data/app_database.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace {

const QString errorLogCollection = QStringLiteral("error_logs");
// The LL suffix makes the whole product 64-bit: 86,400,000,000 microseconds would overflow a
// 32-bit int.
constexpr qint64 dayMicros = 24LL * 3600 * 1000000;

// ErrorLogEntry has no field for its document id, so the two travel together until a group is
// built.
struct Read
{
    QString id;
    ErrorLogEntry entry;
};

// Turns a failed read into an exception, so one unreadable document ends getGroupedErrors through
// its catch with an empty list. A document without data is read as an empty map.
Read readEntry(const DocumentSnapshot& document, const Clock& clock)
{
    ReadResult<ErrorLogEntry> entry = ErrorLogEntry::fromFirestore(document.data().value_or(QVariantMap()), clock);
    if (!entry)
        throw std::invalid_argument(("Unreadable error log " + document.id() + ": " + entry.error()).toStdString());
    return {document.id(), entry.take()};
}

Timestamp daysBefore(const Timestamp& now, int days)
{
    return Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() - days * dayMicros);
}

// startOfDay gives the first valid moment of the date, even where a clock change skips midnight.
// The buckets are built the same way, so the two compare equal.
QDateTime localMidnight(const QDateTime& moment)
{
    return moment.date().startOfDay();
}

}

// Groups only the newest 100 entries, so the counts, user numbers and earliest times describe that
// window and not the whole log.
QCoro::Task<QList<GroupedError>> ErrorLoggingService::getGroupedErrors()
{
    try {
        const Query newest = m_database.database().collection(errorLogCollection).orderBy("timestamp", true).limit(100);
        const QuerySnapshot snapshot = co_await newest.get();
        QList<QString> order;
        QHash<QString, QList<Read>> groups;
        for (const DocumentSnapshot& document : snapshot.docs()) {
            Read read = readEntry(document, m_clock);
            const QString key = read.entry.errorHash.value_or(read.entry.message);
            if (!groups.contains(key))
                order.append(key);
            groups[key].append(std::move(read));
        }
        QList<GroupedError> grouped;
        for (const QString& key : order) {
            QList<Read> members = groups.value(key);
            // Newest first: the code below takes the shown entry and the latest time from first()
            // and the earliest time from last().
            std::stable_sort(members.begin(), members.end(),
                             [](const Read& a, const Read& b) { return a.entry.timestamp > b.entry.timestamp; });
            QSet<QString> users;
            for (const Read& member : members) {
                if (member.entry.userId)
                    users.insert(*member.entry.userId);
            }
            // Entries at 10:00, 10:05 and 10:09 from users a, a and nobody give a count of 3, the
            // times 10:00 and 10:09, and 1 user.
            grouped.append(GroupedError{members.first().entry, members.first().id, int(members.size()),
                                        members.last().entry.timestamp, members.first().entry.timestamp,
                                        int(users.size())});
        }
        std::stable_sort(grouped.begin(), grouped.end(),
                         [](const GroupedError& a, const GroupedError& b) { return a.lastSeen > b.lastSeen; });
        co_return grouped;
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to get grouped errors: ") + errorText(std::current_exception());
        co_return QList<GroupedError>();
    }
}

// Reads the raw timestamps instead of whole entries, so a document with other unreadable fields
// still counts.
QCoro::Task<QList<DailyErrorCount>> ErrorLoggingService::getDailyErrorCounts()
{
    try {
        const Timestamp now = m_clock.now();
        const Timestamp cutoff = daysBefore(now, 30);
        const Query recent = m_database.database()
                                 .collection(errorLogCollection)
                                 .where("timestamp", FilterOperator::IsGreaterThan, QVariant::fromValue(cutoff))
                                 .orderBy("timestamp")
                                 .limit(5000);
        const QuerySnapshot snapshot = co_await recent.get();
        QList<DailyErrorCount> days;
        const QDate today = now.toDateTime().date();
        // Fills 30 days with zero first, oldest to newest, so quiet days still appear: on 30 June
        // the list runs from 1 June to 30 June.
        for (int back = 29; back >= 0; --back)
            days.append({today.addDays(-back).startOfDay(), 0});
        for (const DocumentSnapshot& document : snapshot.docs()) {
            const QVariant when = document.data().value_or(QVariantMap()).value(QStringLiteral("timestamp"));
            if (when.metaType() != QMetaType::fromType<Timestamp>())
                continue;
            const QDateTime day = localMidnight(when.value<Timestamp>().toDateTime());
            auto found = std::find_if(days.begin(), days.end(), [&](const DailyErrorCount& d) { return d.day == day; });
            // The cutoff lies 30 times 24 hours back, before the first bucket. At 15:00 on 30 June
            // it is 15:00 on 31 May, so an entry from that evening finds no bucket and gets its
            // own at the end of the list.
            if (found != days.end())
                ++found->count;
            else
                days.append({day, 1});
        }
        co_return days;
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to get daily error counts: ") + errorText(std::current_exception());
        co_return QList<DailyErrorCount>();
    }
}

// Deletes in pages and returns the number removed. The same query runs again after each commit,
// since deleted documents no longer match: 1000 old entries go as 450, 450 and 100, and the short
// page ends the loop.
QCoro::Task<int> ErrorLoggingService::deleteOldLogs()
{
    int total = 0;
    try {
        const Timestamp cutoff = daysBefore(m_clock.now(), 30);
        const Database db = m_database.database();
        const Query old = db.collection(errorLogCollection).where("timestamp", FilterOperator::IsLessThan, QVariant::fromValue(cutoff)).limit(450);
        for (;;) {
            const QuerySnapshot page = co_await old.get();
            if (page.isEmpty())
                break;
            WriteBatch batch = db.batch();
            for (const DocumentSnapshot& document : page.docs())
                batch.remove(document.reference());
            co_await batch.commit();
            // Counted after the commit, so a failure on a later page still returns what the
            // earlier pages removed.
            total += int(page.size());
            if (page.size() != 450)
                break;
        }
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to delete old logs: ") + errorText(std::current_exception());
    }
    co_return int(total);
}

// The id is taken by value because the coroutine may still run after the caller's string is gone.
QCoro::Task<> ErrorLoggingService::markResolved(QString documentId)
{
    try {
        const QVariantMap resolved{{QStringLiteral("resolved"), true}};
        const DocumentReference entry = m_database.database().collection(errorLogCollection).doc(documentId);
        co_await entry.update(resolved);
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to mark resolved: ") + errorText(std::current_exception());
    }
}

// Resolves at most 400 entries a call. Resolved ones no longer match the query, so a further call
// takes the next ones; 0 means that nothing matched or the call failed.
QCoro::Task<int> ErrorLoggingService::markAllResolvedByHash(QString errorHash)
{
    try {
        const Database db = m_database.database();
        const Query unresolved = db.collection(errorLogCollection)
                                     .where("errorHash", FilterOperator::IsEqualTo, errorHash)
                                     .where("resolved", FilterOperator::IsEqualTo, false)
                                     .limit(400);
        const QuerySnapshot page = co_await unresolved.get();
        if (page.isEmpty())
            co_return 0;
        WriteBatch batch = db.batch();
        const QVariantMap resolved{{QStringLiteral("resolved"), true}};
        for (const DocumentSnapshot& document : page.docs())
            batch.update(document.reference(), resolved);
        co_await batch.commit();
        co_return int(page.size());
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to mark all resolved: ") + errorText(std::current_exception());
        co_return 0;
    }
}
