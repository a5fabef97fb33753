#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/services/sync/queued_write.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QSet>

class AppDatabase;
class Clock;
class ConnectivityService;
class ErrorLoggingService;
class KeyValueStore;

// Document writes that failed, kept on the device under "write_retry_queue" and tried again at
// start and whenever the device reports itself online. After a failure an entry waits
// 2^attempts seconds; its fifth failure gives it up to the error log. Nothing in the app adds
// entries (the database client queues its own writes): the queue drains what its key holds.
// An entry it cannot read stays stored as it is and still counts as pending.
class WriteRetryQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxAttempts = 5;
    static constexpr auto key = "write_retry_queue";

    WriteRetryQueue(KeyValueStore& device, const AppDatabase& database, ConnectivityService& connectivity,
                    ErrorLoggingService& errorLog, Clock& clock, QObject* parent = nullptr);

    // The current context's queue, for the product's static-looking calls.
    static WriteRetryQueue& current();

    // Opens the device store, flushes at every online report from now on, and flushes once now.
    QCoro::Task<> initialize();
    // One flush at a time; a trigger during a flush, or during a demo, does nothing.
    QCoro::Task<> flush();
    // The entries the key holds now, readable or not; 0 while the store is not open.
    int pendingCount() const;

private:
    // One stored element, and what could be read of it.
    struct Slot
    {
        QJsonValue stored;
        std::optional<QueuedWrite> entry;
    };
    struct Loaded
    {
        QList<Slot> items;
        bool readable = true;   // false: the text is not a JSON list, kept as it is
    };

    Loaded load();
    QCoro::Task<> save(const QList<Slot>& items);
    QCoro::Task<> perform(const QueuedWrite& entry);
    void reportUnreadable(const QString& stored, const QString& reason);
    void deadLetter(const QueuedWrite& entry, const QString& lastError);

    KeyValueStore& m_device;
    const AppDatabase& m_database;
    ConnectivityService& m_connectivity;
    ErrorLoggingService& m_errorLog;
    Clock& m_clock;
    bool m_flushing = false;
    StreamSubscription m_onlineReports;
    QSet<QString> m_reportedUnreadable;
};
