/*
 * Reads and writes complaints in the active store's collection: two live lists, newest first, and
 * three writes. A write first awaits require() with the rights it was passed, so a refusal throws
 * before the collection is touched. A status change sends only the keys it alters and leaves the
 * rest of the complaint alone.
 */
#include "features/compliance/services/complaint_service.h"

#include "features/compliance/compliance_routes.h"

namespace {
const FieldPath complaintCreatedAt(QStringLiteral("createdAt"));
}

SnapshotStream<QList<ComplaintModel>> ComplaintService::activeComplaintsStream() const
{
    // The filter compares enum names because updateStatus() stores the status in that form; both
    // must change together.
    const QVariantList active{enumName(ComplaintStatus::open), enumName(ComplaintStatus::investigating)};
    return records<ComplaintModel>(collection()
                                       .where(FieldPath(QStringLiteral("status")), FilterOperator::WhereIn, active)
                                       .orderBy(complaintCreatedAt, true));
}

SnapshotStream<QList<ComplaintModel>> ComplaintService::allComplaintsStream() const
{
    // The limit applies to the descending order, so it keeps the newest complaints and not the
    // oldest.
    return records<ComplaintModel>(collection().orderBy(complaintCreatedAt, true).limit(allLimit));
}

QCoro::Task<> ComplaintService::createComplaint(ComplaintModel complaint, RoutePermissionState rights) const
{
    co_await require(ComplianceRoutes::complaints(), PermissionAction::create, rights);
    // The document takes its id from the complaint, so the caller must have set one.
    co_await collection().doc(complaint.id).set(complaint.toFirestore());
}

QCoro::Task<> ComplaintService::updateStatus(QString complaintId, ComplaintStatus status,
                                             RoutePermissionState rights) const
{
    co_await require(ComplianceRoutes::complaints(), PermissionAction::update, rights);
    QVariantMap change;
    change.insert(QStringLiteral("status"), enumName(status));
    change.insert(QStringLiteral("updatedAt"), serverTime());
    if (status == ComplaintStatus::resolved)
        change.insert(QStringLiteral("resolvedAt"), serverTime());
    co_await collection().doc(complaintId).update(change);
}

QCoro::Task<> ComplaintService::deleteComplaint(QString complaintId, RoutePermissionState rights) const
{
    co_await require(ComplianceRoutes::complaints(), PermissionAction::delete_, rights);
    co_await collection().doc(complaintId).remove();
}
