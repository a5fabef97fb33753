#pragma once
#include <QList>
#include <QVariant>

#include <optional>

// How records show their optional and list fields to QML: an absent value is null, a list of
// records a list of gadget values.
template <typename T>
QVariant qmlOptional(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <typename T>
QVariantList qmlList(const QList<T>& records)
{
    QVariantList out;
    out.reserve(records.size());
    for (const T& record : records)
        out.append(QVariant::fromValue(record));
    return out;
}

template <typename T>
QVariant qmlOptionalList(const std::optional<QList<T>>& records)
{
    return records ? QVariant(qmlList(*records)) : QVariant();
}
