#pragma once
#include "core/data/db/database_error.h"
#include "core/data/db/snapshots.h"
#include "domain/records/read_result.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class Clock;

// Where a store keeps who may work in it, and how those records are read.
namespace StoreAccess {

// users/{storeId}/members/{uid}, the member record of a signed-in user.
QString memberPath(const QString& storeId, const QString& uid);
// user_hotels/{uid}/hotels, the user's store list: one entry per store, by the store's id.
QString storeListPath(const QString& uid);

// Ownership comes from the account's own store or the store document's owner, never from the
// user's store list, which the user can write. `storeData` is the store document, none when it
// was not read or does not exist.
bool isStoreOwner(const QString& storeId, const QString& uid,
                  const std::optional<QVariantMap>& storeData);

// The record a snapshot holds, none when the document does not exist. A stored record that
// cannot be read fails like a failed read.
template <typename Record>
std::optional<Record> recordIn(const DocumentSnapshot& snapshot,
                               ReadResult<Record> (*decode)(const QString&, const QVariantMap&,
                                                            const Clock&),
                               const Clock& clock)
{
    const std::optional<QVariantMap> data = snapshot.data();
    if (!data)
        return std::nullopt;
    ReadResult<Record> read = decode(snapshot.id(), *data, clock);
    if (!read)
        throw DatabaseError(DatabaseError::Kind::Internal, read.error());
    return read.take();
}

}  // namespace StoreAccess
