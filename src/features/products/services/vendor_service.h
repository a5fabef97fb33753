#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "models/vendor_model.h"

#include <QCoroTask>
#include <QList>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// The store's vendors, under the store active when a stream is made or a write starts. A
// vendor is written whole once; its balance then moves only through the settlement service.
class VendorService
{
public:
    VendorService(const AppDatabase& database, const ActiveStoreManager& activeStore, Clock& clock,
                  const ModuleMutationGuard& guard)
        : m_database(database), m_activeStore(activeStore), m_clock(clock), m_guard(guard) {}

    // Every vendor by name, live. Fails with "No active store selected." without a store.
    SnapshotStream<QList<VendorModel>> vendorsStream() const;

    // Guarded by create; waits at most 8 seconds, then counts as queued.
    QCoro::Task<> createVendor(VendorModel vendor) const;
    // Guarded by delete; awaits the acknowledgement. The vendor's settlements stay.
    QCoro::Task<> deleteVendor(QString vendorId) const;

private:
    CollectionReference vendors() const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    Clock& m_clock;
    const ModuleMutationGuard& m_guard;
};
