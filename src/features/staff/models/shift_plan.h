#pragma once
#include "domain/permissions/store_member.h"
#include "models/shift_model.h"
#include "models/staff_model.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <exception>
#include <optional>

// Whom a new shift may go to: an active member or an active PIN staff member.
struct ShiftAssignee
{
    QString id;
    QString name;
    StaffRole role = StaffRole::waiter;

    friend bool operator==(const ShiftAssignee&, const ShiftAssignee&) = default;
};

// The rules of planning a shift, apart from any screen.
namespace ShiftPlan {

// The start and end a type sets on the new-shift sheet.
std::pair<QTime, QTime> defaultTimes(ShiftType type);
// The day at the start and at the end; an end not after the start falls on the next day.
std::pair<Timestamp, Timestamp> span(QDate day, QTime start, QTime end);
// manager and cashier keep theirs; every other store role plans as a waiter.
StaffRole staffRoleForMember(StoreRole role);
// The active members, then the active staff records, in the lists' orders.
QList<ShiftAssignee> candidates(const QList<StoreMember>& activeMembers, const QList<StaffModel>& activeStaff);
// The first candidate of that id, else the first; -1 without candidates.
int preselected(const QList<ShiftAssignee>& candidates, const QString& personId);
ShiftModel newShift(const QString& id, const ShiftAssignee& assignee, ShiftType type, QDate day, QTime start,
                    QTime end, Timestamp now);
// What the sheet says of a failed creation; none for a failure it does not word, which passes
// on as it is.
std::optional<QString> creationRefusal(const std::exception_ptr& error);

}  // namespace ShiftPlan
