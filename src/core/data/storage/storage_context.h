#pragma once
#include "core/data/db/database.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/sync/sync_status_service.h"
#include "domain/records/bill_model.h"
#include "domain/permissions/permission_action.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class KeyValueStore;

// What every part of the device's storage of store data stands on: the device store, the
// clock, the database in use and the active store (both asked again at every operation), the
// usage counters and the services its writes ask and report to.
class StorageContext : public QObject
{
    Q_OBJECT
public:
    // Where reads and writes are counted.
    struct UsageCounters
    {
        std::function<void()> countRead;
        std::function<void()> countWrite;
        std::function<void()> countDelete;
    };

    // The services the store's writes ask and report to; the composition root sets them.
    struct Collaborators
    {
        // Offline: sale writes do not wait and bill numbers continue locally. None: online.
        QPointer<ConnectivityService> connectivity;
        // Pending-write figures of the streams, and queued writes the store refused later.
        QPointer<SyncStatusService> syncStatus;
        // The mutation guard: completes when the signed-in member may, else fails with the refusal.
        std::function<QCoro::Task<>(const QString& route, PermissionAction action)> requireAction;
    };

    StorageContext(KeyValueStore& device, Clock& clock, const AppDatabase& database,
                   const ActiveStoreManager& activeStore, QObject* parent = nullptr);

    KeyValueStore& device() const { return m_device; }
    Clock& clock() const { return m_clock; }
    const AppDatabase& appDatabase() const { return m_database; }
    QString basePath() const;
    bool demoActive() const;
    Database database() const;
    const Collaborators& collaborators() const { return m_collaborators; }
    void setCollaborators(Collaborators collaborators) { m_collaborators = std::move(collaborators); }
    void setUsageCounters(UsageCounters counters) { m_counters = std::move(counters); }

    // Opens the device store; once it is open (whoever opened it), later calls do nothing.
    QCoro::Task<> openDevice();

    // The active store's base path for a write; without a store the write fails saying what
    // was not done (`notDone`, as in "the bill was not saved") instead of being skipped.
    QString storeForWrite(const QString& notDone) const;
    // The failure of a write with no store open (or whose store went while it waited).
    static std::runtime_error noStore(const QString& notDone);

    void countRead() const { count(m_counters.countRead); }
    void countWrite() const { count(m_counters.countWrite); }
    void countDelete() const { count(m_counters.countDelete); }
    bool isOffline() const;
    void reportSync(const QString& collection, const QuerySnapshot& snapshot) const;
    // The wait of a sale-path write: 8 seconds online, none offline, late refusals reported.
    QCoro::Task<> awaitSaleWrite(QCoro::Task<> write, QStringList paths, const QString& timeoutLine,
                                 std::function<void()> afterRefusal = {});

private:
    static void count(const std::function<void()>& counter);

    KeyValueStore& m_device;
    Clock& m_clock;
    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    UsageCounters m_counters;
    Collaborators m_collaborators;
};
