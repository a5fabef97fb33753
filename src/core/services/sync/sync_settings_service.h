#pragma once
#include "domain/records/enum_traits.h"

#include <QCoroTask>

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <optional>

class AppDatabase;
class Clock;
class KeyValueStore;

// How often the device syncs on its own; stored by position.
enum class SyncInterval { realtime, hourly, daily, weekly, manual };
enum class SyncStatus { idle, syncing, success, error };

template <>
struct EnumTraits<SyncInterval>
{
    static constexpr const char* typeName = "SyncInterval";
    static constexpr std::array names{"realtime", "hourly", "daily", "weekly", "manual"};
    static constexpr std::array labels{"Real-time", "Every Hour", "Daily", "Weekly", "Manual Only"};
    static constexpr SyncInterval fallback = SyncInterval::realtime;
};

// The time an interval waits between syncs (none for real-time).
std::chrono::milliseconds syncPeriod(SyncInterval interval);

// The database client's offline cache, the chosen sync interval with the time of the last
// sync, and a sync on demand (waiting for the pending writes to reach the server). A sync sends
// nothing itself: the client sends its queue whenever it is connected.
class SyncSettingsService : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 cacheSizeBytes = 104857600;
    static constexpr std::chrono::seconds syncLimit{10};
    static constexpr auto syncIntervalKey = "sync_interval";
    static constexpr auto lastSyncTimeKey = "last_sync_time";

    SyncSettingsService(KeyValueStore& device, AppDatabase& database, Clock& clock, QObject* parent = nullptr);

    // Persistence on with a 100 MB cache on the cloud client; failures are printed, not passed on.
    QCoro::Task<> initializeFirestorePersistence();
    // Opens the device store, reads the last sync time, then starts an automatic sync when one
    // is due, without waiting for it. Failures are printed.
    QCoro::Task<> initialize();

    // Real-time until the device store is open, and for an index it does not know.
    SyncInterval getSyncInterval() const;
    QCoro::Task<> setSyncInterval(SyncInterval interval);
    // Never for real-time and manual; otherwise when no sync is known or the period has passed.
    bool isSyncNeeded() const;
    QCoro::Task<> checkAndAutoSync();
    // One sync at a time: false at once while one runs. True once every pending write reached
    // the server within the limit; false, with the status error and the last sync time
    // unchanged, when it failed or the limit passed first.
    QCoro::Task<bool> syncNow();

    SyncStatus status() const { return m_status; }
    // Local time of the last successful sync, or nothing.
    std::optional<QDateTime> lastSyncTime() const { return m_lastSyncTime; }

private:
    KeyValueStore& m_device;
    AppDatabase& m_database;
    Clock& m_clock;
    SyncStatus m_status = SyncStatus::idle;
    std::optional<QDateTime> m_lastSyncTime;
};
