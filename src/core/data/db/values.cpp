/*
 * Classifies, copies, compares, looks up and prints values held in QVariant. Most of it branches
 * on kindOf, which folds the many Qt types into a few kinds, so integers of different widths
 * behave alike. equal and compare share the scalar rules; equal then descends into lists and maps,
 * while compare gives no order for them. Copying and printing also recurse, so nested values
 * follow the same rules as top-level ones.
 */
#include "core/data/db/values.h"

#include "core/data/db/timestamp.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace Values {

Kind kindOf(const QVariant& value)
{
    if (!value.isValid())
        return Kind::Null;
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::Nullptr:
        return Kind::Null;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::List;
    case QMetaType::QVariantMap:
        return Kind::Map;
    default:
        break;
    }
    // Timestamp gets its type id from Qt at run time, so it cannot be a case label in the switch
    // above.
    if (type == qMetaTypeId<Timestamp>())
        return Kind::Timestamp;
    return Kind::Other;
}

bool isNull(const QVariant& value)
{
    return kindOf(value) == Kind::Null;
}

bool isNumber(const QVariant& value)
{
    const Kind kind = kindOf(value);
    return kind == Kind::Integer || kind == Kind::Real;
}

QVariantMap copyMap(const QVariantMap& map)
{
    QVariantMap result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        result.insert(it.key(), copy(it.value()));
    return result;
}

// Brings a value tree to fewer types: both forms of null become an invalid QVariant, integers
// become qint64, reals double, and string lists variant lists. Kinds not named in the switch pass
// through unchanged.
QVariant copy(const QVariant& value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        // An unsigned value above the signed 64-bit maximum wraps around: 2^64 - 1 becomes -1.
        if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong)
            return QVariant::fromValue(qint64(value.toULongLong()));
        return QVariant::fromValue(value.toLongLong());
    case Kind::Real:
        return QVariant::fromValue(value.toDouble());
    case Kind::DateTime:
        // A copied tree therefore holds Timestamps in place of date-and-times, at millisecond
        // precision and without their zone.
        return QVariant::fromValue(Timestamp::fromDateTime(value.toDateTime()));
    case Kind::List: {
        QVariantList list;
        const QVariantList source = value.toList();
        list.reserve(source.size());
        for (const QVariant& element : source)
            list.append(copy(element));
        return list;
    }
    case Kind::Map:
        return copyMap(value.toMap());
    default:
        return value;
    }
}

namespace {

// -1, 0, 1 for two numbers of any integer or real type.
std::weak_ordering compareNumbers(const QVariant& a, const QVariant& b)
{
    const bool aInt = kindOf(a) == Kind::Integer;
    const bool bInt = kindOf(b) == Kind::Integer;
    // Two integers are compared as integers, because doubles cannot tell all of them apart beyond
    // 2^53.
    if (aInt && bInt)
        return a.toLongLong() <=> b.toLongLong();
    const double x = a.toDouble();
    const double y = b.toDouble();
    if (x < y)
        return std::weak_ordering::less;
    if (x > y)
        return std::weak_ordering::greater;
    if (x == y && aInt != bInt) {
        // Equal as reals; an integer beyond 2^53 may still differ from the real.
        const qint64 whole = aInt ? a.toLongLong() : b.toLongLong();
        const double real = aInt ? y : x;
        // The bound lies just under 2^63, so the cast to qint64 cannot overflow. For example,
        // 9007199254740993 against 9007199254740992.0 is equal as reals, but the whole numbers
        // differ and the integer comes out greater.
        if (std::abs(real) < 9.2e18) {
            const qint64 realWhole = qint64(real);
            const auto order = aInt ? whole <=> realWhole : realWhole <=> whole;
            return order;
        }
    }
    // NaN also ends up here, since every comparison with it is false; numbersEqual and compare
    // rule it out before they call.
    return std::weak_ordering::equivalent;
}

bool numbersEqual(const QVariant& a, const QVariant& b)
{
    const double x = a.toDouble();
    const double y = b.toDouble();
    // NaN equals nothing, not even another NaN.
    if (std::isnan(x) || std::isnan(y))
        return false;
    return compareNumbers(a, b) == std::weak_ordering::equivalent;
}

// Plain equality of scalars: null, booleans, numbers, texts, bytes, timestamps, date-and-times.
std::optional<bool> scalarsEqual(const QVariant& a, const QVariant& b)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    const bool aNumber = ka == Kind::Integer || ka == Kind::Real;
    const bool bNumber = kb == Kind::Integer || kb == Kind::Real;
    if (aNumber && bNumber)
        return numbersEqual(a, b);
    if (ka != kb)
        return false;
    switch (ka) {
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return a.toBool() == b.toBool();
    case Kind::Text:
        return a.toString() == b.toString();
    case Kind::Bytes:
        return a.toByteArray() == b.toByteArray();
    case Kind::Timestamp:
        return a.value<Timestamp>() == b.value<Timestamp>();
    case Kind::DateTime:
        return a.toDateTime() == b.toDateTime();
    case Kind::List:
    case Kind::Map:
        // Nothing means that both sides are lists or both are maps; equal relies on this to choose
        // how to descend.
        return std::nullopt;
    default:
        return a == b;
    }
}

QString numberText(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    // Keeps a real recognisable in text: 3.0 is formatted as "3" and becomes "3.0", while a number
    // with an exponent stays as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

bool equal(const QVariant& a, const QVariant& b)
{
    if (const auto scalar = scalarsEqual(a, b))
        return *scalar;
    if (kindOf(a) == Kind::List) {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!equal(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    const QVariantMap x = a.toMap();
    const QVariantMap y = b.toMap();
    if (x.size() != y.size())
        return false;
    // QVariantMap iterates in key order, so equal maps of the same size meet the same key at each
    // step and one pass is enough.
    for (auto it = x.constBegin(), jt = y.constBegin(); it != x.constEnd(); ++it, ++jt) {
        if (it.key() != jt.key() || !equal(it.value(), jt.value()))
            return false;
    }
    return true;
}

std::optional<std::weak_ordering> compare(const QVariant& a, const QVariant& b)
{
    // After this check at most one side is null. Two lists or two maps get no scalar answer, so
    // they end without an order even when their contents are equal.
    if (scalarsEqual(a, b).value_or(false))
        return std::weak_ordering::equivalent;
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // Null orders before any other kind, NaN included, because this comes before the number check.
    if (ka == Kind::Null)
        return std::weak_ordering::less;
    if (kb == Kind::Null)
        return std::weak_ordering::greater;
    if (isNumber(a) && isNumber(b)) {
        if (std::isnan(a.toDouble()) || std::isnan(b.toDouble()))
            return std::nullopt;
        return compareNumbers(a, b);
    }
    if (ka != kb)
        return std::nullopt;
    switch (ka) {
    case Kind::Timestamp:
        return a.value<Timestamp>() <=> b.value<Timestamp>();
    case Kind::Text: {
        // Compares UTF-16 code units without regard to locale, so "Z" orders before "a".
        const int order = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return order < 0 ? std::weak_ordering::less
                         : (order > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }
    case Kind::Boolean:
        return a.toBool() <=> b.toBool();
    default:
        // Equal bytes or date-and-times were already reported as equivalent; unequal ones have no
        // order here.
        return std::nullopt;
    }
}

// Returns a pointer into the document itself, valid only while that document lives unchanged. Null
// means the path is missing, whereas a stored null gives a pointer to it.
const QVariant* find(const QVariantMap& document, const QStringList& names)
{
    const QVariantMap* map = &document;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto it = map->constFind(names.at(i));
        if (it == map->constEnd())
            return nullptr;
        if (i == names.size() - 1)
            return &it.value();
        if (it.value().metaType().id() != QMetaType::QVariantMap)
            return nullptr;
        // The exact type check above makes this cast valid, and reading in place avoids copying
        // the nested map.
        map = static_cast<const QVariantMap*>(it.value().constData());
    }
    // Reached only for an empty list of names.
    return nullptr;
}

// A missing field and a stored null both read as null here; a caller that must tell them apart
// needs find.
QVariant lookup(const QVariantMap& document, const QStringList& names)
{
    const QVariant* found = find(document, names);
    return found ? *found : QVariant();
}

QString toText(const QVariant& value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Real:
        return numberText(value.toDouble());
    case Kind::Text:
        return value.toString();
    case Kind::Timestamp: {
        const auto timestamp = value.value<Timestamp>();
        return QStringLiteral("Timestamp(seconds=%1, nanoseconds=%2)")
            .arg(timestamp.seconds())
            .arg(timestamp.nanoseconds());
    }
    case Kind::DateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case Kind::Bytes: {
        QStringList parts;
        // Going through quint8 prints bytes as 0 to 255, where a signed char would show 0xFF as
        // -1.
        for (const char byte : value.toByteArray())
            parts.append(QString::number(quint8(byte)));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::List: {
        QStringList parts;
        for (const QVariant& element : value.toList())
            parts.append(toText(element));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::Map: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            parts.append(it.key() + QStringLiteral(": ") + toText(it.value()));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Kind::Other:
        break;
    }
    return value.toString();
}

}  // namespace Values
