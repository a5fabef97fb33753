/*
 * Turns the stored value under one key into a typed permission map, checking it route by route;
 * the result is either the whole map or none.
 */
#include "domain/permissions/stored_permission_map.h"

#include "domain/records/document_reader.h"

std::optional<PermissionMap> readStoredPermissionMap(const QVariantMap& data, const QString& key,
                                                     QString* error)
{
    // An absent key yields an invalid QVariant, which fails the type test below just like a value
    // of another kind.
    const QVariant value = data.value(key);
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap stored = value.toMap();
    DocumentReader reader(stored, Clock::system(), key);
    PermissionMap map;
    QString failure;
    // Stops at the first failure, in key order, so one bad route discards those already read.
    for (auto it = stored.cbegin(); it != stored.cend() && failure.isEmpty(); ++it) {
        // The reader takes a null for a missing key; here a route without a list is an error.
        if (it.value().isNull()) {
            failure = QStringLiteral("Type error in \"%1.%2\": expected a list, found null")
                          .arg(key, it.key());
            break;
        }
        const QStringList actions = reader.textList(it.key());
        if (!reader.ok())
            failure = reader.error();
        else
            map.insert(it.key(), actions);
    }
    if (!failure.isEmpty()) {
        // An earlier error is kept, which lets a caller pass the same string to several reads.
        if (error && error->isEmpty())
            *error = failure;
        return std::nullopt;
    }
    return map;
}
