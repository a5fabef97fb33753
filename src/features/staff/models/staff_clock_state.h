#pragma once
#include "core/data/db/timestamp.h"
#include "models/attendance_model.h"

#include <QList>
#include <QString>
#include <optional>

// Where one person stands today, from the store's records of today (newest clock-in first).
struct StaffClockState
{
    // The person's records of today, in the list's order.
    QList<AttendanceModel> mine;
    // The newest open record; none when not clocked in.
    std::optional<AttendanceModel> open;
    // Closed records count clock-in to clock-out, open ones clock-in to now; whole minutes.
    qint64 workedMinutes = 0;

    bool clockedIn() const { return open.has_value(); }
    // "Since 9:05 AM · 2h 5m" while clocked in; empty otherwise.
    QString sinceText(const Timestamp& now) const;
    // "2 sessions today"; empty for a single record that is still open, or none.
    QString sessionsText() const;

    static StaffClockState of(const QString& staffId, const QList<AttendanceModel>& today, const Timestamp& now);
};
