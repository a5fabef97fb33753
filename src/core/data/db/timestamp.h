#pragma once
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <compare>
#include <optional>

// A point in time with microsecond precision, as the databases store it. It is a value of its
// own (never a string), so it survives every engine and the disk unchanged.
class Timestamp
{
    Q_GADGET
    Q_PROPERTY(qint64 microseconds READ microsecondsSinceEpoch)
public:
    Timestamp() = default;

    static Timestamp fromMicroseconds(qint64 microsecondsSinceEpoch);
    static Timestamp fromMilliseconds(qint64 millisecondsSinceEpoch);
    static Timestamp fromSecondsAndNanoseconds(qint64 seconds, int nanoseconds);
    static Timestamp fromDateTime(const QDateTime& dateTime);
    // ISO 8601 text with an optional fraction of up to nine digits (beyond six are dropped)
    // and an optional zone; text without a zone is local time.
    static std::optional<Timestamp> fromIsoString(const QString& text);

    qint64 microsecondsSinceEpoch() const { return m_micros; }
    qint64 millisecondsSinceEpoch() const;
    qint64 seconds() const;
    int nanoseconds() const;

    QDateTime toDateTime() const;   // local time, millisecond precision
    QDateTime toUtc() const;
    // UTC, "yyyy-MM-ddTHH:mm:ss.zzzzzzZ": six fraction digits always.
    QString toIsoString() const;

    friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
    friend bool operator==(const Timestamp&, const Timestamp&) = default;

private:
    explicit Timestamp(qint64 micros) : m_micros(micros) {}
    qint64 m_micros = 0;
};

Q_DECLARE_METATYPE(Timestamp)
