#pragma once
#include "features/compliance/services/register_collection.h"
#include "models/equipment_model.h"

// The store's machines and appliances with their service history. Each write also carries the
// rights the page read when its form opened, and is refused when those say no.
class EquipmentService : public RegisterCollection
{
public:
    EquipmentService(const AppDatabase& database, const ActiveStoreManager& activeStore, Clock& clock,
                     const ModuleMutationGuard& guard)
        : RegisterCollection(database, activeStore, clock, guard, QStringLiteral("equipment")) {}

    // By name, live.
    SnapshotStream<QList<EquipmentModel>> equipmentStream() const;
    QCoro::Task<> createEquipment(EquipmentModel equipment, RoutePermissionState rights) const;
    // Appends the service to the history (an entry equal to a stored one is not added again) and
    // stamps "lastServiceDate" with the server's time; "nextServiceDue" stays.
    QCoro::Task<> addServiceRecord(QString equipmentId, ServiceRecord record, RoutePermissionState rights) const;
};
