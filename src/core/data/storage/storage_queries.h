#pragma once
#include "core/data/db/timestamp.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// What the bill, customer and expense books' listings share: the page a live list shows, the
// page a date-range read takes, and the creation time they order and filter by.
namespace StorageQueries {

constexpr int streamLimit = 100;
constexpr int rangePageSize = 500;
constexpr qint64 secondsPerDay = 86400;
inline const QString createdAt = QStringLiteral("createdAt");

inline QVariant at(const QDateTime& moment)
{
    return QVariant::fromValue(Timestamp::fromDateTime(moment));
}

}
