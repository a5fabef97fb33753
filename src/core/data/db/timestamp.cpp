/*
 * Converts points in time to and from one signed count of microseconds since the epoch. The
 * factories scale their input to that count, and the readers split it again with a division that
 * rounds down, so a time before 1970 still has a non-negative fraction. Conversions through
 * QDateTime carry milliseconds, while the ISO text carries all six digits.
 */
#include "core/data/db/timestamp.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {
// C++ division truncates toward zero, so a remainder with differing signs needs one step down: -1
// / 1000 is 0, but here gives -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
}

Timestamp Timestamp::fromMicroseconds(qint64 microsecondsSinceEpoch)
{
    return Timestamp(microsecondsSinceEpoch);
}

Timestamp Timestamp::fromMilliseconds(qint64 millisecondsSinceEpoch)
{
    return Timestamp(millisecondsSinceEpoch * 1000);
}

Timestamp Timestamp::fromSecondsAndNanoseconds(qint64 seconds, int nanoseconds)
{
    return Timestamp(seconds * 1000000 + floorDiv(nanoseconds, 1000));
}

Timestamp Timestamp::fromDateTime(const QDateTime& dateTime)
{
    return Timestamp(dateTime.toMSecsSinceEpoch() * 1000);
}

std::optional<Timestamp> Timestamp::fromIsoString(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QString fraction = m.captured(7);
    // Padding on the right gives the digits their place value: "5" becomes "500000", half a
    // second, and a missing fraction becomes zero.
    fraction = fraction.left(6).leftJustified(6, QLatin1Char('0'));
    const qint64 fractionMicros = fraction.toLongLong();

    QDateTime dateTime;
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        dateTime = QDateTime(date, time, Qt::LocalTime);
    } else if (zone == QLatin1String("Z")) {
        dateTime = QDateTime(date, time, QTimeZone::utc());
    } else {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        // For "+05:30" the digits are "0530", giving 5 * 3600 + 30 * 60 = 19800 seconds east of
        // UTC.
        const int offset = (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60)
            * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        dateTime = QDateTime(date, time, QTimeZone(offset));
    }
    if (!dateTime.isValid())
        return std::nullopt;
    // The fraction is added forward even before 1970: 23:59:59.5 UTC on 1969-12-31 is -1000000 +
    // 500000 = -500000.
    return Timestamp(dateTime.toSecsSinceEpoch() * 1000000 + fractionMicros);
}

qint64 Timestamp::millisecondsSinceEpoch() const
{
    return floorDiv(m_micros, 1000);
}

qint64 Timestamp::seconds() const
{
    return floorDiv(m_micros, 1000000);
}

int Timestamp::nanoseconds() const
{
    // Since seconds() rounds down, this is never negative: -500000 microseconds is second -1 plus
    // 500000000 nanoseconds.
    return int((m_micros - seconds() * 1000000) * 1000);
}

QDateTime Timestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::LocalTime);
}

QDateTime Timestamp::toUtc() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), QTimeZone::utc());
}

QString Timestamp::toIsoString() const
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds(), QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + QStringLiteral(".%1Z").arg(nanoseconds() / 1000, 6, 10, QLatin1Char('0'));
}
