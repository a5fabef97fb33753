/*
 * Lists licences by expiry date and adds or renews them, with both writes behind the guard's check
 * for the events module. A renewal is a partial update, while a new licence is stored as a whole
 * document under its own id.
 */
#include "features/compliance/services/license_service.h"

#include "domain/permissions/permission_modules.h"

SnapshotStream<QList<LicenseModel>> LicenseService::licensesStream() const
{
    return records<LicenseModel>(collection().orderBy(FieldPath(QStringLiteral("expiryDate"))));
}

QCoro::Task<> LicenseService::createLicense(LicenseModel license) const
{
    co_await require(PermissionModules::events, PermissionAction::create);
    co_await collection().doc(license.id).set(license.toFirestore());
}

// The expiry comes before the issue date, and both are Timestamps, so swapped arguments would
// still compile.
QCoro::Task<> LicenseService::renewLicense(QString licenseId, Timestamp newExpiry, Timestamp newIssueDate) const
{
    co_await require(PermissionModules::events, PermissionAction::update);
    QVariantMap change;
    change.insert(QStringLiteral("issueDate"), QVariant::fromValue(newIssueDate));
    change.insert(QStringLiteral("expiryDate"), QVariant::fromValue(newExpiry));
    change.insert(QStringLiteral("updatedAt"), serverTime());
    co_await collection().doc(licenseId).update(change);
}
