/*
 * Holds the rules for planning a shift. Members and staff records are merged into one list of
 * candidates, preselected gives an index into that list, and newShift joins the chosen person with
 * a type, a day and times. A type's default times may end earlier than they start; span resolves
 * that by moving the end to the next day. When creation fails, creationRefusal turns the exception
 * into text.
 */
#include "features/staff/models/shift_plan.h"

#include "core/data/db/database_error.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/permissions/services/permission_center.h"

namespace ShiftPlan {

std::pair<QTime, QTime> defaultTimes(ShiftType type)
{
    switch (type) {
    case ShiftType::morning: return {QTime(6, 0), QTime(14, 0)};
    case ShiftType::afternoon: return {QTime(14, 0), QTime(22, 0)};
    // Midnight is written as 0:00, which is before the start, so span places it on the next day.
    case ShiftType::evening: return {QTime(16, 0), QTime(0, 0)};
    case ShiftType::night: return {QTime(22, 0), QTime(6, 0)};
    case ShiftType::custom: break;
    }
    // Reached for custom shifts, whose times start from nine to five.
    return {QTime(9, 0), QTime(17, 0)};
}

std::pair<Timestamp, Timestamp> span(QDate day, QTime start, QTime end)
{
    const QDateTime from(day, start);
    QDateTime to(day, end);
    // Equal times count as a full day: 22:00 to 06:00 lasts 8 hours, 09:00 to 09:00 lasts 24.
    if (to <= from)
        to = to.addSecs(86400);
    return {Timestamp::fromDateTime(from), Timestamp::fromDateTime(to)};
}

StaffRole staffRoleForMember(StoreRole role)
{
    switch (role) {
    case StoreRole::manager: return StaffRole::manager;
    case StoreRole::cashier: return StaffRole::cashier;
    default: return StaffRole::waiter;
    }
}

QList<ShiftAssignee> candidates(const QList<StoreMember>& activeMembers, const QList<StaffModel>& activeStaff)
{
    QList<ShiftAssignee> all;
    for (const StoreMember& member : activeMembers)
        all.append({member.uid, member.displayName, staffRoleForMember(member.role)});
    // Duplicates are kept; an id in both lists appears twice, and preselected then finds the
    // member's entry first.
    for (const StaffModel& staff : activeStaff)
        all.append({staff.id, staff.name, staff.role});
    return all;
}

int preselected(const QList<ShiftAssignee>& candidates, const QString& personId)
{
    if (candidates.isEmpty())
        return -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // An empty id means no preference and must not match a candidate.
        if (!personId.isEmpty() && candidates.at(i).id == personId)
            return int(i);
    }
    return 0;
}

ShiftModel newShift(const QString& id, const ShiftAssignee& assignee, ShiftType type, QDate day, QTime start,
                    QTime end, Timestamp now)
{
    const auto [from, to] = span(day, start, end);
    ShiftModel shift;
    shift.id = id;
    shift.staffId = assignee.id;
    shift.staffName = assignee.name;
    shift.role = assignee.role;
    shift.shiftType = type;
    // The date is midnight of the starting day, so an overnight shift belongs to the day it
    // begins.
    shift.date = Timestamp::fromDateTime(QDateTime(day, QTime(0, 0)));
    shift.startTime = from;
    shift.endTime = to;
    shift.isSwapRequested = false;
    shift.createdAt = now;
    return shift;
}

std::optional<QString> creationRefusal(const std::exception_ptr& error)
{
    // Rethrowing is the way to sort a stored exception by type; the pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const ModulePermissionDenied& denied) {
        return denied.message();
    } catch (const DatabaseError& failed) {
        // The message is searched too, so a refusal reported under another kind still gets the
        // permission wording.
        if (failed.kind() == DatabaseError::Kind::PermissionDenied
            || failed.message().toLower().contains(QStringLiteral("missing or insufficient permissions")))
            return PermissionCenter::deniedActionMessage(QStringLiteral("/staff"), PermissionAction::create);
        return QStringLiteral("Unable to create shift. Please try again.");
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace ShiftPlan
