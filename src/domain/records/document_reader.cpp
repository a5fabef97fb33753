/*
 * Pulls typed values out of a stored map one key at a time and keeps the first error in the reader
 * instead of throwing. Field reads go through present, which answers alike for a missing key, a
 * null and a reader that has already failed; then the kind is checked, and the value is converted
 * or an error recorded under its path. Most plain reads wrap an optional one and fill in the
 * default. Since a failed field looks just like an absent one, callers have to end with finish, or
 * ask ok, before using the record.
 */
#include "domain/records/document_reader.h"

#include "core/data/db/values.h"

#include <cmath>
#include <limits>

namespace {
using Values::Kind;
using Values::kindOf;

// An integer value as qint64, or nothing when it does not fit.
std::optional<qint64> integerOf(const QVariant& value)
{
    // Unsigned 64-bit values need their own test, since converting 2^63 to a signed number would
    // wrap to a negative one.
    if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong) {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    return value.toLongLong();
}

// Truncation toward zero of a finite real that fits in qint64.
std::optional<qint64> truncate(double real)
{
    // NaN has to be caught here: it compares false with both limits below and would reach the
    // cast, which is undefined for it.
    if (!std::isfinite(real))
        return std::nullopt;
    // Turns -2.7 into -2. The lower limit itself passes the test below, because -2^63 is the
    // smallest qint64.
    const double t = std::trunc(real);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        return std::nullopt;
    return qint64(t);
}
}

// The clock is held by reference, so it must outlive the reader. The path is empty for a top-level
// document and names the element for a nested one.
DocumentReader::DocumentReader(QVariantMap data, const Clock& clock, QString path)
    : m_data(std::move(data)), m_clock(clock), m_path(std::move(path))
{
}

std::optional<QVariantMap> DocumentReader::requireMap(const QVariant& data, QString* error)
{
    // error is written only on failure and may be null when the caller needs no message.
    if (kindOf(data) == Kind::Map)
        return data.toMap();
    if (error)
        *error = QStringLiteral("Type error: document data must be a map, found %1").arg(kindName(data));
    return std::nullopt;
}

QString DocumentReader::kindName(const QVariant& value)
{
    // Has no default label, so a compiler can warn when a new Kind is not handled. Other leaves
    // the switch and is described by its type name.
    switch (kindOf(value)) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Boolean: return QStringLiteral("a boolean");
    case Kind::Integer: return QStringLiteral("an integer");
    case Kind::Real: return QStringLiteral("a real number");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Bytes: return QStringLiteral("bytes");
    case Kind::List: return QStringLiteral("a list");
    case Kind::Map: return QStringLiteral("a map");
    case Kind::Timestamp: return QStringLiteral("a timestamp");
    case Kind::DateTime: return QStringLiteral("a date-time");
    case Kind::Other: break;
    }
    return QStringLiteral("a value of type %1").arg(QString::fromLatin1(value.typeName()));
}

std::optional<QVariant> DocumentReader::present(const QString& key) const
{
    // Once a read has failed, the remaining ones stop here and fall back to their defaults, which
    // keeps them from judging further fields.
    if (!ok())
        return std::nullopt;
    const auto it = m_data.constFind(key);
    if (it == m_data.constEnd() || kindOf(*it) == Kind::Null)
        return std::nullopt;
    return *it;
}

bool DocumentReader::isMap(const QVariant& value)
{
    return kindOf(value) == Kind::Map;
}

QString DocumentReader::fieldPath(const QString& key) const
{
    // Key "quantity" in a reader with path "items[2]" becomes "items[2].quantity".
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

void DocumentReader::failKind(const QString& path, const char* expected, const QVariant& found)
{
    // One arg call with all three texts replaces the markers in a single pass, so a key that
    // itself contains "%2" stays as it is.
    fail(QStringLiteral("Type error in \"%1\": expected %2, found %3")
             .arg(path, QLatin1String(expected), kindName(found)));
}

void DocumentReader::fail(const QString& message)
{
    // An empty m_error is what ok reads as success, so a message must never be empty.
    if (ok())
        m_error = message;
}

QString DocumentReader::text(const QString& key, const QString& missing)
{
    return optionalText(key).value_or(missing);
}

std::optional<QString> DocumentReader::optionalText(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    // A number is not turned into text: a stored 42 is an error here.
    if (kindOf(*value) != Kind::Text) {
        failKind(fieldPath(key), "text", *value);
        return std::nullopt;
    }
    return value->toString();
}

double DocumentReader::real(const QString& key, double missing)
{
    return optionalReal(key).value_or(missing);
}

std::optional<double> DocumentReader::optionalReal(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    switch (kindOf(*value)) {
    case Kind::Real:
        return value->toDouble();
    case Kind::Integer:
        // An unsigned value too large for qint64 is still accepted as a double, unlike in
        // optionalInteger. Large integers lose their lowest digits, as a double is exact only up
        // to 2^53.
        if (const auto i = integerOf(*value))
            return double(*i);
        return value->toDouble();
    default:
        failKind(fieldPath(key), "a number", *value);
        return std::nullopt;
    }
}

qint64 DocumentReader::integer(const QString& key, qint64 missing)
{
    return optionalInteger(key).value_or(missing);
}

std::optional<qint64> DocumentReader::optionalInteger(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    // Even a whole real such as 3.0 is refused; truncatedInteger is the read that takes it.
    if (kindOf(*value) != Kind::Integer) {
        failKind(fieldPath(key), "an integer", *value);
        return std::nullopt;
    }
    const auto i = integerOf(*value);
    if (!i)
        fail(QStringLiteral("Type error in \"%1\": integer out of range").arg(fieldPath(key)));
    // Empty when out of range, with the error already recorded, so the caller sees the same result
    // as for a missing key.
    return i;
}

qint64 DocumentReader::truncatedInteger(const QString& key, qint64 missing)
{
    const auto value = present(key);
    if (!value)
        return missing;
    // Both number cases break out to the shared range error below; a value of another kind gets
    // its own message and returns at once.
    switch (kindOf(*value)) {
    case Kind::Integer:
        if (const auto i = integerOf(*value))
            return *i;
        break;
    case Kind::Real:
        if (const auto i = truncate(value->toDouble()))
            return *i;
        break;
    default:
        failKind(fieldPath(key), "a number", *value);
        return missing;
    }
    fail(QStringLiteral("Type error in \"%1\": number is not a finite value in range").arg(fieldPath(key)));
    return missing;
}

bool DocumentReader::boolean(const QString& key, bool missing)
{
    return optionalBoolean(key).value_or(missing);
}

std::optional<bool> DocumentReader::optionalBoolean(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (kindOf(*value) != Kind::Boolean) {
        failKind(fieldPath(key), "a boolean", *value);
        return std::nullopt;
    }
    return value->toBool();
}

Timestamp DocumentReader::timestamp(const QString& key)
{
    // The argument of value_or is evaluated on each call, so the clock is asked even when a time
    // is stored. A value of the wrong kind also returns the present moment, with the error
    // recorded.
    return optionalTimestamp(key).value_or(m_clock.now());
}

std::optional<Timestamp> DocumentReader::optionalTimestamp(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    switch (kindOf(*value)) {
    case Kind::Timestamp:
        return value->value<Timestamp>();
    case Kind::DateTime:
        // A store keeps a date-time as the timestamp of the same instant.
        return Values::copy(*value).value<Timestamp>();
    default:
        failKind(fieldPath(key), "a timestamp", *value);
        return std::nullopt;
    }
}

std::optional<Timestamp> DocumentReader::optionalMilliseconds(const QString& key)
{
    const std::optional<qint64> millis = optionalInteger(key);
    if (!millis)
        return std::nullopt;
    // Beyond this the microsecond count would overflow.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    // Times before 1970 are negative, so both signs are tested. The limit is 9223372036854775, and
    // a thousand times that still fits in qint64.
    if (*millis > limit || *millis < -limit) {
        fail(QStringLiteral("Type error in \"%1\": milliseconds out of range").arg(fieldPath(key)));
        return std::nullopt;
    }
    return Timestamp::fromMilliseconds(*millis);
}

// Checks only that the value is a list; its callers check the elements.
std::optional<QVariantList> DocumentReader::optionalList(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (kindOf(*value) != Kind::List) {
        failKind(fieldPath(key), "a list", *value);
        return std::nullopt;
    }
    return value->toList();
}

QStringList DocumentReader::textList(const QString& key)
{
    return optionalTextList(key).value_or(QStringList());
}

std::optional<QStringList> DocumentReader::optionalTextList(const QString& key)
{
    const auto list = optionalList(key);
    if (!list)
        return std::nullopt;
    QStringList out;
    out.reserve(list->size());
    for (qsizetype i = 0; i < list->size(); ++i) {
        // One wrong element gives up the whole list: ["a", 3] under "tags" fails at "tags[1]" and
        // no partial list is returned.
        if (kindOf(list->at(i)) != Kind::Text) {
            failKind(fieldPath(key) + QStringLiteral("[%1]").arg(i), "text", list->at(i));
            return std::nullopt;
        }
        out.append(list->at(i).toString());
    }
    return out;
}

std::optional<QList<qint64>> DocumentReader::optionalTruncatedIntegerList(const QString& key)
{
    const auto list = optionalList(key);
    if (!list)
        return std::nullopt;
    QList<qint64> out;
    out.reserve(list->size());
    for (qsizetype i = 0; i < list->size(); ++i) {
        const QVariant& element = list->at(i);
        const QString path = fieldPath(key) + QStringLiteral("[%1]").arg(i);
        std::optional<qint64> number;
        // The kind is settled before the range, so each problem gets its own message. [1, 2.9,
        // -0.5] reads as 1, 2, 0.
        if (kindOf(element) == Kind::Integer)
            number = integerOf(element);
        else if (kindOf(element) == Kind::Real)
            number = truncate(element.toDouble());
        else {
            failKind(path, "a number", element);
            return std::nullopt;
        }
        // Reached by NaN, an infinity or a number beyond qint64.
        if (!number) {
            fail(QStringLiteral("Type error in \"%1\": number is not a finite value in range").arg(path));
            return std::nullopt;
        }
        out.append(*number);
    }
    return out;
}

std::optional<QVariantMap> DocumentReader::optionalMap(const QString& key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (kindOf(*value) != Kind::Map) {
        failKind(fieldPath(key), "a map", *value);
        return std::nullopt;
    }
    // The entries come back unchecked. Errors found in them carry the full path only if they are
    // read with a DocumentReader given this field's path.
    return value->toMap();
}
