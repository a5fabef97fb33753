#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "core/providers/stream_values.h"
#include "domain/permissions/permission_action.h"
#include "features/permissions/models/route_permission_state.h"
#include "models/read_record.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// What the compliance registers share: their collection under the store active at each call,
// on the database current then (the demo database during a demo), read as live lists of
// records, and the guard every write passes first.
class RegisterCollection
{
public:
    RegisterCollection(const AppDatabase& database, const ActiveStoreManager& activeStore, Clock& clock,
                       const ModuleMutationGuard& guard, QString name)
        : m_database(database), m_activeStore(activeStore), m_clock(clock), m_guard(guard), m_name(std::move(name)) {}

protected:
    // Fails with "No active store selected." without a store.
    CollectionReference collection() const;
    // The query's live answers as records, in its order.
    template <typename Record>
    SnapshotStream<QList<Record>> records(const Query& query) const
    {
        const Clock& clock = m_clock;
        return mapStream<QList<Record>>(
            query.snapshots(), [&clock](const QuerySnapshot& snapshot) { return readRecords<Record>(snapshot, clock); });
    }
    // Completes when the acting principal may do `action` on `route`, else fails with the refusal.
    QCoro::Task<> require(QString route, PermissionAction action) const;
    // The same, then also refused when the page's own reading of the rights says no.
    QCoro::Task<> require(QString route, PermissionAction action, RoutePermissionState rights) const;
    // The server's time in a write to this collection's database.
    QVariant serverTime() const;
    Clock& clock() const { return m_clock; }

private:
    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    Clock& m_clock;
    const ModuleMutationGuard& m_guard;
    QString m_name;
};
