#pragma once
#include "core/data/db/timestamp.h"

#include <QString>

// The periods a bills export offers.
enum class ExportRange { today, last7Days, last30Days, last90Days, thisMonth, lastMonth, allTime };

// A stretch of time from `start` (included) to `end`, which is included only when it is the
// moment of the call: a finished month ends before the next month's first midnight, so a bill
// in its last second counts, to the microsecond.
struct ExportPeriod
{
    Timestamp start;
    Timestamp end;
    bool endIncluded = true;

    friend bool operator==(const ExportPeriod&, const ExportPeriod&) = default;
};

QString exportRangeLabel(ExportRange range);
// By local time, `now` being the moment of the call.
ExportPeriod exportRangeDateRange(ExportRange range, const Timestamp& now);

enum class ExportFormat { csv, json };

QString exportFormatLabel(ExportFormat format);
QString exportFormatExtension(ExportFormat format);
QString exportFormatDescription(ExportFormat format);

// The outcome of one export.
struct ExportResult
{
    bool success = false;
    QString filePath;
    qsizetype billCount = 0;
    ExportFormat format = ExportFormat::csv;
    QString error;

    static ExportResult failure(const QString& error) { return {false, {}, 0, ExportFormat::csv, error}; }
};
