#pragma once
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshot_stream.h"
#include "models/shift_model.h"

#include <QCoroTask>
#include <QList>

class ActiveStoreManager;
class AppDatabase;
class ModuleMutationGuard;

// The store's planned shifts in "shifts": written under create and deleted under delete on
// "/staff", today's live, and a person's.
class ShiftService
{
public:
    struct Services
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        const Clock& clock;
    };

    explicit ShiftService(Services services) : m_services(services) {}

    CollectionReference shiftsRef() const;

    // The whole shift under its id, waiting for the database's acknowledgement.
    QCoro::Task<> createShift(ShiftModel shift) const;
    QCoro::Task<> deleteShift(QString shiftId) const;
    // The shifts whose "date" is today's local midnight as of now, earliest start first.
    SnapshotStream<QList<ShiftModel>> todayShiftsStream() const;
    // A person's shifts, latest day first, as the database orders them.
    SnapshotStream<QList<ShiftModel>> staffShiftsStream(QString staffId) const;

private:
    Services m_services;
};
