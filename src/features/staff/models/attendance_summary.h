#pragma once
#include "models/attendance_model.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// A period of whole days, both ends included.
struct AttendancePeriod
{
    QDate start;
    QDate end;

    // From the first to the last day of the month of `today`.
    static AttendancePeriod monthOf(const QDate& today);
    // "05/03<separator>31/03".
    QString dayMonthText(const QString& separator) const;
    // "05/03/2025 – 31/03/2025".
    QString fullText() const;
    Timestamp startMoment() const;
    Timestamp endMoment() const;

    friend bool operator==(const AttendancePeriod&, const AttendancePeriod&) = default;
};

// One day of records under its key ("2025-03-05").
struct AttendanceDay
{
    QString key;
    QList<AttendanceModel> records;
};

// What the attendance pages show of a period's records (newest day first, as streamed).
struct AttendanceSummary
{
    QList<AttendanceModel> today;
    // One of today's records has no clock-out.
    bool active = false;
    // The first of today's records without a clock-out, else the first of today's.
    std::optional<AttendanceModel> shown;
    int days = 0;
    int records = 0;
    // Clock-in to clock-out of the closed records, whole minutes each.
    qint64 closedMinutes = 0;
    // Newest day first; the records of a day in the list's order.
    QList<AttendanceDay> byDay;

    static AttendanceSummary of(const QList<AttendanceModel>& records, const QDate& today);
    // "37.5": the closed minutes as hours with one decimal.
    static QString decimalHours(qint64 minutes);
};
