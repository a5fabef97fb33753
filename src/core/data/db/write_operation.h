#pragma once
#include "core/data/db/field_path.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

// How a set treats the stored document: replace it whole, or merge the given fields into it.
struct SetOptions
{
    bool merge = false;

    static SetOptions merged() { return {true}; }
};

// Update data keyed by field paths; each path becomes its components joined with ".".
using FieldUpdates = QList<std::pair<FieldPath, QVariant>>;

// One step of a write as the engines apply it.
struct WriteOperation
{
    enum class Kind { Set, Update, Delete };

    Kind kind = Kind::Set;
    QString path;
    QVariantMap data;   // update keys with "." name nested fields
    bool merge = false;

    static WriteOperation set(QString path, QVariantMap data, SetOptions options)
    {
        return {Kind::Set, std::move(path), std::move(data), options.merge};
    }
    static WriteOperation update(QString path, QVariantMap data)
    {
        return {Kind::Update, std::move(path), std::move(data), true};
    }
    static WriteOperation remove(QString path) { return {Kind::Delete, std::move(path), {}, false}; }
};

// Update data from field paths, as every engine takes it.
inline QVariantMap updateData(const FieldUpdates& updates)
{
    QVariantMap data;
    for (const auto& [field, value] : updates)
        data.insert(field.toDotted(), value);
    return data;
}
