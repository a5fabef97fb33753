/*
 * Lists equipment by name and writes new items and service records, each write only after the
 * guard and the passed rights allow it. Service records live in an array inside the equipment's
 * own document, not in documents of their own.
 */
#include "features/compliance/services/equipment_service.h"

#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "features/compliance/compliance_routes.h"

SnapshotStream<QList<EquipmentModel>> EquipmentService::equipmentStream() const
{
    return records<EquipmentModel>(collection().orderBy(FieldPath(QStringLiteral("name"))));
}

QCoro::Task<> EquipmentService::createEquipment(EquipmentModel equipment, RoutePermissionState rights) const
{
    co_await require(ComplianceRoutes::equipment(), PermissionAction::create, rights);
    co_await collection().doc(equipment.id).set(equipment.toFirestore());
}

QCoro::Task<> EquipmentService::addServiceRecord(QString equipmentId, ServiceRecord record,
                                                 RoutePermissionState rights) const
{
    co_await require(ComplianceRoutes::equipment(), PermissionAction::update, rights);
    // Kept in a variable because the array union needs the database of the same document that is
    // then updated.
    const DocumentReference document = collection().doc(equipmentId);
    QVariantMap change;
    // The database does the appending, so records added from two devices both survive; writing
    // back a list read earlier could drop one.
    change.insert(QStringLiteral("serviceHistory"), AppFieldValue::arrayUnion(document.database(), {record.toMap()}));
    change.insert(QStringLiteral("lastServiceDate"), serverTime());
    change.insert(QStringLiteral("updatedAt"), serverTime());
    co_await document.update(change);
}
