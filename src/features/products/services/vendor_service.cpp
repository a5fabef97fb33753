/*
 * Reads and writes the vendors of the active store. Each call resolves the collection anew through
 * vendors(), so nothing here holds on to a store. Writes pass the guard before they touch it.
 */
#include "features/products/services/vendor_service.h"

#include "core/providers/stream_values.h"
#include "domain/permissions/permission_modules.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/data/offline_commit.h"
#include "core/data/store_collection.h"
#include "models/read_record.h"

CollectionReference VendorService::vendors() const
{
    return storeCollection(m_database, m_activeStore, QStringLiteral("vendors"));
}

SnapshotStream<QList<VendorModel>> VendorService::vendorsStream() const
{
    // The mapping captures the clock, not this service, so the clock must outlive the stream.
    const Clock& clock = m_clock;
    const Query query = vendors().orderBy(FieldPath(QStringLiteral("name")));
    return mapStream<QList<VendorModel>>(
        query.snapshots(), [&clock](const QuerySnapshot& snapshot) { return readRecords<VendorModel>(snapshot, clock); });
}

QCoro::Task<> VendorService::createVendor(VendorModel vendor) const
{
    co_await m_guard.requireAction(PermissionModules::vendors, PermissionAction::create);
    const QVariantMap data = vendor.toFirestore();
    const QString timeoutLine = QStringLiteral("⚠️ Vendor write timed out; treating as queued local write");
    // The store is looked up after the guard has answered, so a switch during that wait decides
    // where the vendor goes.
    co_await commitWithOfflineFallback(vendors().doc(vendor.id).set(data), m_clock, timeoutLine);
}

QCoro::Task<> VendorService::deleteVendor(QString vendorId) const
{
    co_await m_guard.requireAction(PermissionModules::vendors, PermissionAction::delete_);
    co_await vendors().doc(vendorId).remove();
}
