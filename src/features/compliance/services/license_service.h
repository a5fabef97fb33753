#pragma once
#include "features/compliance/services/register_collection.h"
#include "models/license_model.h"

// The store's licences and permits. Writes are guarded on "/events", the panel that holds the
// registers.
class LicenseService : public RegisterCollection
{
public:
    LicenseService(const AppDatabase& database, const ActiveStoreManager& activeStore, Clock& clock,
                   const ModuleMutationGuard& guard)
        : RegisterCollection(database, activeStore, clock, guard, QStringLiteral("licenses")) {}

    // Soonest expiry first, live.
    SnapshotStream<QList<LicenseModel>> licensesStream() const;
    // Written whole; awaits the acknowledgement.
    QCoro::Task<> createLicense(LicenseModel license) const;
    // Only the two dates move; the number, the authority and the rest stay as stored.
    QCoro::Task<> renewLicense(QString licenseId, Timestamp newExpiry, Timestamp newIssueDate) const;
};
