#pragma once
#include "store/remote_store.h"

#include "core/data/db/database_error.h"
#include "core/data/db/query_definition.h"

#include <optional>

// The requests and the refusal the rules table's cases share, whichever front of the store runs
// them. Header only: the fronts' tests see the store's headers, the test library does not.
namespace StoreRulesTable {

inline QuerySpec collectionOf(const QString& documentPath)
{
    QuerySpec spec;
    spec.path = documentPath.left(documentPath.lastIndexOf(QLatin1Char('/')));
    return spec;
}

inline CommitRequest oneWrite(WriteOperation write)
{
    return {QString(), {std::move(write)}, {}};
}

inline bool isRefusal(const std::optional<DatabaseError>& error)
{
    return error && error->kind() == DatabaseError::Kind::PermissionDenied &&
           error->message().startsWith(QLatin1String("permission-denied"));
}

}  // namespace StoreRulesTable
