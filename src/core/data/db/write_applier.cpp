/*
 * Applies one write operation to a document map and resolves field transforms against the values
 * already there. applyOperation chooses the mode by kind, applyAll walks the data, applyAt
 * descends dotted names, and store writes one field, going back to applyAll for nested maps.
 * Nested maps are changed as copies and put back into their parent. A server time not known yet is
 * stored as a marker Timestamp, which shown turns into null for readers.
 */
#include "core/data/db/write_applier.h"

#include "core/data/db/database_error.h"
#include "core/data/db/field_transform.h"
#include "core/data/db/values.h"

#include <limits>

namespace PendingServerTime {

Timestamp value()
{
    // is() recognises a pending time by this exact number, so both must use the same limit.
    return Timestamp::fromMicroseconds(std::numeric_limits<qint64>::max());
}

bool is(const QVariant& value)
{
    // The type check has to come first: constData is cast without conversion, and another type
    // must not be read as a Timestamp.
    return value.metaType() == QMetaType::fromType<Timestamp>() &&
           static_cast<const Timestamp*>(value.constData())->microsecondsSinceEpoch() ==
               std::numeric_limits<qint64>::max();
}

namespace {
// Calls itself for lists and goes through shown for maps, so a pending time becomes null at any
// depth.
QVariant shownValue(const QVariant& value)
{
    switch (Values::kindOf(value)) {
    case Values::Kind::Timestamp:
        return is(value) ? QVariant() : value;
    case Values::Kind::Map:
        return shown(value.toMap());
    case Values::Kind::List: {
        QVariantList list = value.toList();
        for (QVariant& element : list)
            element = shownValue(element);
        return list;
    }
    default:
        return value;
    }
}
}  // namespace

// The document is taken by value, so the caller's own map keeps its pending times.
QVariantMap shown(QVariantMap document)
{
    for (auto it = document.begin(); it != document.end(); ++it)
        it.value() = shownValue(it.value());
    return document;
}

}  // namespace PendingServerTime

namespace {

QVariant incremented(const QVariant& current, const QVariant& amount)
{
    if (!Values::isNumber(amount))
        throw DatabaseError::argument(QStringLiteral("An increment needs a number, not ") + Values::toText(amount) +
                                      QLatin1Char('.'));
    // A missing or non-number value counts as 0, so adding 5 to a text stores 5.
    const QVariant base = Values::isNumber(current) ? current : QVariant::fromValue(qint64(0));
    // Two integers stay an integer; one real makes the result real, so 2 plus 0.5 gives 2.5.
    if (Values::kindOf(base) == Values::Kind::Integer && Values::kindOf(amount) == Values::Kind::Integer)
        return QVariant::fromValue(base.toLongLong() + amount.toLongLong());
    return QVariant::fromValue(base.toDouble() + amount.toDouble());
}

bool containsEqual(const QVariantList& list, const QVariant& value)
{
    for (const QVariant& element : list) {
        if (Values::equal(element, value))
            return true;
    }
    return false;
}

QVariantList unioned(const QVariant& current, const QVariantList& elements)
{
    QVariantList list = Values::kindOf(current) == Values::Kind::List ? current.toList() : QVariantList{};
    for (const QVariant& element : elements) {
        // Checked against the growing list, so repeated new elements go in once: [1] with [2, 2,
        // 1] gives [1, 2]. Duplicates already stored stay.
        if (!containsEqual(list, element))
            list.append(Values::copy(element));
    }
    return list;
}

QVariantList removed(const QVariant& current, const QVariantList& elements)
{
    QVariantList list = Values::kindOf(current) == Values::Kind::List ? current.toList() : QVariantList{};
    // Takes out every equal element, not just the first: [1, 2, 1] without [1] gives [2]. A
    // current value that is no list ends up as an empty list.
    list.removeIf([&elements](const QVariant& element) { return containsEqual(elements, element); });
    return list;
}

}  // namespace

void WriteApplier::applyOperation(std::optional<QVariantMap>& document, const WriteOperation& operation,
                                      ServerTime time) const
{
    if (operation.kind == WriteOperation::Kind::Delete) {
        document.reset();
    } else if (operation.kind == WriteOperation::Kind::Update) {
        // With map merging off, a map given for a field replaces the stored map; only dotted keys
        // reach inside it.
        if (document)
            applyAll(*document, operation.data, true, false, time);
    } else {
        // Without merge the base is empty, so map merging finds nothing to keep and an increment
        // starts from 0.
        QVariantMap base = operation.merge ? document.value_or(QVariantMap{}) : QVariantMap{};
        applyAll(base, operation.data, false, true, time);
        // Assigned only after all fields are applied, so a set that throws leaves the document as
        // it was, while an update works in place.
        document = std::move(base);
    }
}

void WriteApplier::applyAll(QVariantMap& target, const QVariantMap& data, bool dottedKeys, bool mapMerging,
                                ServerTime time) const
{
    // The map iterates in key order, so "a" comes before "a.b": a = {x: 1} and "a.b" = 2 give a =
    // {b: 2, x: 1}.
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (!dottedKeys) {
            store(target, it.key(), it.value(), mapMerging, time);
            continue;
        }
        applyAt(target, it.key().split(QLatin1Char('.')), 0, it.value(), mapMerging, time);
    }
}

void WriteApplier::applyAt(QVariantMap& target, const QStringList& names, qsizetype index,
                               const QVariant& value, bool mapMerging, ServerTime time) const
{
    const QString& name = names.at(index);
    if (index == names.size() - 1) {
        store(target, name, value, mapMerging, time);
        return;
    }
    const QVariant current = target.value(name);
    // A value on the way that is no map gives way to one: "a.b" = 1 on {a: 5} gives {a: {b: 1}}.
    QVariantMap child = Values::kindOf(current) == Values::Kind::Map ? current.toMap() : QVariantMap{};
    applyAt(child, names, index + 1, value, mapMerging, time);
    // The child is a copy, so without this insert the nested change would be lost. It also runs
    // after a nested delete, which can leave an empty map behind.
    target.insert(name, child);
}

void WriteApplier::store(QVariantMap& target, const QString& name, const QVariant& value, bool mapMerging,
                             ServerTime time) const
{
    // Tested before the kinds of plain values, because a transform is an instruction and must not
    // be stored as data.
    if (value.metaType() == QMetaType::fromType<FieldTransform>()) {
        const FieldTransform transform = value.value<FieldTransform>();
        if (transform.form != m_form) {
            throw DatabaseError::state(m_form == FieldTransform::Form::Demo
                                           ? QStringLiteral("Use AppFieldValue for local demo writes.")
                                           : QStringLiteral("Use AppFieldValue for cloud database writes."));
        }
        const QVariant current = target.value(name);
        switch (transform.kind) {
        case FieldTransform::Kind::ServerTimestamp:
            target.insert(name, QVariant::fromValue(time ? *time : PendingServerTime::value()));
            return;
        case FieldTransform::Kind::Delete:
            target.remove(name);
            return;
        case FieldTransform::Kind::Increment:
            target.insert(name, incremented(current, transform.operand));
            return;
        case FieldTransform::Kind::ArrayUnion:
            target.insert(name, unioned(current, transform.operand.toList()));
            return;
        case FieldTransform::Kind::ArrayRemove:
            target.insert(name, removed(current, transform.operand.toList()));
            return;
        }
        // Reached only when no case matched; each case above returns.
        throw DatabaseError::state(QStringLiteral("Unknown field transform: ") + QString::number(int(transform.kind)));
    }
    if (Values::kindOf(value) == Values::Kind::Map) {
        const QVariantMap given = value.toMap();
        QVariantMap merged;
        // An empty map replaces the stored one even when merging: {x: 1} given {} becomes {}, but
        // given {y: 2} it becomes {x: 1, y: 2}.
        if (mapMerging && !given.isEmpty()) {
            const QVariant current = target.value(name);
            if (Values::kindOf(current) == Values::Kind::Map)
                merged = Values::copyMap(current.toMap());
        }
        // Going field by field resolves transforms inside the map as well. Names in here are taken
        // literally, so a dot in a nested key does not split it.
        applyAll(merged, given, false, mapMerging, time);
        target.insert(name, merged);
        return;
    }
    target.insert(name, Values::copy(value));
}
