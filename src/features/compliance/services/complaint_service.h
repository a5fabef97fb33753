#pragma once
#include "features/compliance/services/register_collection.h"
#include "models/complaint_model.h"

// Guests' complaints and their status from open to resolved. Each write also carries the
// rights the page showed, and is refused when those say no.
class ComplaintService : public RegisterCollection
{
public:
    // How many of the newest complaints the full list holds.
    static constexpr int allLimit = 50;

    ComplaintService(const AppDatabase& database, const ActiveStoreManager& activeStore, Clock& clock,
                     const ModuleMutationGuard& guard)
        : RegisterCollection(database, activeStore, clock, guard, QStringLiteral("complaints")) {}

    // Open and investigating ones, newest first, without a limit.
    SnapshotStream<QList<ComplaintModel>> activeComplaintsStream() const;
    // The newest fifty.
    SnapshotStream<QList<ComplaintModel>> allComplaintsStream() const;
    QCoro::Task<> createComplaint(ComplaintModel complaint, RoutePermissionState rights) const;
    // Resolving also stamps "resolvedAt" with the server's time; another status leaves it.
    QCoro::Task<> updateStatus(QString complaintId, ComplaintStatus status, RoutePermissionState rights) const;
    QCoro::Task<> deleteComplaint(QString complaintId, RoutePermissionState rights) const;
};
