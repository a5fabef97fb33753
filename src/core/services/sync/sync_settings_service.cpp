/*
 * Syncs by waiting for the database client's pending writes, and keeps the chosen interval and the
 * last sync time in the device store. At start initialize() opens that store, loads the last time
 * and hands over to checkAndAutoSync(), which calls syncNow() only when isSyncNeeded() finds the
 * period over. A successful syncNow() records a new time, from which the next due check measures.
 * Its status field doubles as the lock against a second run.
 */
#include "core/services/sync/sync_settings_service.h"

#include "core/async/with_timeout.h"
#include "core/data/app_database.h"
#include "core/platform/key_value_store.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QPointer>

using namespace std::chrono_literals;

namespace {
// The database, or the error that there is none to talk to.
Database required(Database database)
{
    if (!database.isValid())
        throw DatabaseError::state(QStringLiteral("No cloud database is set up."));
    return database;
}
}

std::chrono::milliseconds syncPeriod(SyncInterval interval)
{
    switch (interval) {
    case SyncInterval::realtime:
        return 0ms;
    case SyncInterval::hourly:
        return 1h;
    case SyncInterval::daily:
        return 24h;
    case SyncInterval::weekly:
        return 7 * 24h;
    case SyncInterval::manual:
        break;
    }
    // Manual lands here: a year stands in for having no schedule, though isSyncNeeded() turns
    // manual away before it asks for a period.
    return 365 * 24h;
}

SyncSettingsService::SyncSettingsService(KeyValueStore& device, AppDatabase& database, Clock& clock, QObject* parent)
    : QObject(parent), m_device(device), m_database(database), m_clock(clock)
{
}

QCoro::Task<> SyncSettingsService::initializeFirestorePersistence()
{
    try {
        required(m_database.cloudDatabase()).setSettings(DatabaseSettings{true, cacheSizeBytes});
        qDebug().noquote() << "✅ Firebase offline mode enabled with 100 MB cache";
    } catch (...) {
        qDebug().noquote() << QStringLiteral("⚠️ Firestore persistence setup: ") + errorText(std::current_exception());
    }
    co_return;
}

QCoro::Task<> SyncSettingsService::initialize()
{
    // The service may be destroyed while the coroutine waits, so this guarded pointer is checked
    // after a wait before members are touched again.
    QPointer<SyncSettingsService> self(this);
    try {
        co_await m_device.open();
        if (!self)
            co_return;
        if (const std::optional<qint64> stored = m_device.integer(QString::fromLatin1(lastSyncTimeKey)))
            m_lastSyncTime = QDateTime::fromMSecsSinceEpoch(*stored);
        checkAndAutoSync();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("❌ SyncSettingsService init error: ") + errorText(std::current_exception());
    }
}

SyncInterval SyncSettingsService::getSyncInterval() const
{
    if (!m_device.isOpen())
        return SyncInterval::realtime;
    // The interval is stored by its position, so 0 to 4 are valid; a missing value counts as 0,
    // and a stored 5 falls back to real-time. Reordering the enum would change what values already
    // stored mean.
    const qint64 index = m_device.integer(QString::fromLatin1(syncIntervalKey)).value_or(0);
    if (index < 0 || index >= qint64(EnumTraits<SyncInterval>::names.size()))
        return SyncInterval::realtime;
    return SyncInterval(index);
}

QCoro::Task<> SyncSettingsService::setSyncInterval(SyncInterval interval)
{
    co_await m_device.setInteger(QString::fromLatin1(syncIntervalKey), qint64(interval));
    qDebug().noquote() << QStringLiteral("Sync interval set to: ") + enumLabel(interval);
}

bool SyncSettingsService::isSyncNeeded() const
{
    const SyncInterval interval = getSyncInterval();
    if (interval == SyncInterval::realtime || interval == SyncInterval::manual)
        return false;
    if (!m_lastSyncTime)
        return true;
    // Hourly is 3,600,000 ms: a last sync 59 minutes ago gives 3,540,000 and is not due, one
    // exactly 60 minutes ago is.
    const qint64 since = m_lastSyncTime->msecsTo(m_clock.now().toDateTime());
    return since >= syncPeriod(interval).count();
}

QCoro::Task<> SyncSettingsService::checkAndAutoSync()
{
    if (isSyncNeeded())
        co_await syncNow();
}

QCoro::Task<bool> SyncSettingsService::syncNow()
{
    if (m_status == SyncStatus::syncing)
        co_return false;
    QPointer<SyncSettingsService> self(this);
    // Set before the first wait, so a call that arrives while this one is suspended sees it and
    // returns false.
    m_status = SyncStatus::syncing;
    qDebug().noquote() << "🔄 Starting sync...";
    try {
        const Database database = required(m_database.database());
        // A sync that runs out of time did not finish: it fails like any other, and the
        // last sync time stays as it was.
        co_await withTimeout(database.waitForPendingWrites(), syncLimit, m_clock);
        if (!self)
            co_return false;
        const QDateTime now = m_clock.now().toDateTime();
        // The time goes to the store first; if that fails, the handler sets the error status and
        // the time in memory stays that of the previous sync.
        co_await m_device.setInteger(QString::fromLatin1(lastSyncTimeKey), now.toMSecsSinceEpoch());
        if (!self)
            co_return false;
        m_lastSyncTime = now;
        m_status = SyncStatus::success;
        qDebug().noquote() << "✅ Sync completed successfully";
        co_return true;
    } catch (...) {
        if (!self)
            co_return false;
        m_status = SyncStatus::error;
        qDebug().noquote() << QStringLiteral("❌ Sync failed: ") + errorText(std::current_exception());
    }
    co_return false;
}
