#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <compare>
#include <optional>

// Document values and the one equality and ordering every engine uses, so the demo and the
// cloud engine match and order alike. Values are null, bool, qint64, double, QString,
// QByteArray, Timestamp, QVariantList and QVariantMap; integers and reals stay distinct.
namespace Values {

enum class Kind { Null, Boolean, Integer, Real, Text, Bytes, Timestamp, DateTime, List, Map, Other };

Kind kindOf(const QVariant& value);
bool isNull(const QVariant& value);
bool isNumber(const QVariant& value);

// A value as a store keeps it: maps and lists copied entry by entry, a date-and-time turned
// into a Timestamp of the same instant, every integer type into qint64, float into double;
// anything else unchanged.
QVariant copy(const QVariant& value);
QVariantMap copyMap(const QVariantMap& map);

// Equal values: lists element by element, maps entry by entry, an integer equals a real of the
// same value, timestamps by instant. Values of different kinds are never equal.
bool equal(const QVariant& a, const QVariant& b);

// Ordering for sorts, range conditions and cursors: null first; numbers together, timestamps,
// texts by UTF-16 code units, false before true. Values equal as scalars compare equivalent.
// Any other pair (different kinds, lists, maps) has no order: nullopt, which the engine reports.
std::optional<std::weak_ordering> compare(const QVariant& a, const QVariant& b);

// The value inside nested maps; nullptr when a name is missing or a value on the way is no
// map. It lives as long as the document is not changed.
const QVariant* find(const QVariantMap& document, const QStringList& names);
// The same value, null when missing.
QVariant lookup(const QVariantMap& document, const QStringList& names);

// A short text of the value for error messages: "null", "true", "5", "5.0", "text",
// "[1, 2]", "{a: 1}", "Timestamp(seconds=…, nanoseconds=…)".
QString toText(const QVariant& value);

}  // namespace Values
