/*
 * Stores and deletes planned shifts under the active store's path and streams them back, either
 * for today or for one person. A write awaits the guard first and then the database, so a failure
 * of either reaches the caller. The two streams get their order differently: today's shifts are
 * sorted here, a person's by the query.
 */
#include "features/staff/services/shift_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/providers/stream_values.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "models/read_record.h"

#include <algorithm>

namespace {
const QString staffRoute = QStringLiteral("/staff");
}

CollectionReference ShiftService::shiftsRef() const
{
    return m_services.database.database().collection(m_services.activeStore.basePath() + QStringLiteral("/shifts"));
}

QCoro::Task<> ShiftService::createShift(ShiftModel shift) const
{
    // The awaited result is not looked at, so a refusal can stop the write only by throwing; this
    // must stay ahead of the write.
    co_await m_services.guard.requireAction(staffRoute, PermissionAction::create);
    const QVariantMap data = shift.toFirestore();
    // The document is keyed by the id the shift already carries, the same one deleteShift takes
    // later.
    const DocumentReference document = shiftsRef().doc(shift.id);
    co_await document.set(data);
}

QCoro::Task<> ShiftService::deleteShift(QString shiftId) const
{
    co_await m_services.guard.requireAction(staffRoute, PermissionAction::delete_);
    const DocumentReference document = shiftsRef().doc(shiftId);
    co_await document.remove();
}

SnapshotStream<QList<ShiftModel>> ShiftService::todayShiftsStream() const
{
    // Midnight is worked out once, when the stream is made: one opened at 23:50 still follows the
    // old day after midnight, until this is called again. The match is for equality, so a shift
    // dated 09:00 today would not appear.
    const QDateTime midnight(m_services.clock.now().toDateTime().date(), QTime(0, 0));
    const Query query = shiftsRef().where(FieldPath(QStringLiteral("date")), FilterOperator::IsEqualTo,
                                          QVariant::fromValue(Timestamp::fromDateTime(midnight)));
    const Clock& clock = m_services.clock;
    return mapStream<QList<ShiftModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<ShiftModel> shifts = readRecords<ShiftModel>(snapshot, clock);
        // Shifts with the same start keep their snapshot order.
        std::stable_sort(shifts.begin(), shifts.end(),
                         [](const ShiftModel& a, const ShiftModel& b) { return a.startTime < b.startTime; });
        return shifts;
    });
}

SnapshotStream<QList<ShiftModel>> ShiftService::staffShiftsStream(QString staffId) const
{
    // The `true` asks for descending dates. The list is not sorted again below, so the order rests
    // on this query.
    const Query query = shiftsRef()
                            .where(FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, staffId)
                            .orderBy(FieldPath(QStringLiteral("date")), true);
    const Clock& clock = m_services.clock;
    return mapStream<QList<ShiftModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return readRecords<ShiftModel>(snapshot, clock);
    });
}
