#include "core/data/store_collection.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"

CollectionReference storeCollection(const AppDatabase& database, const ActiveStoreManager& activeStore,
                                    const QString& name)
{
    const QString basePath = activeStore.basePath();
    if (basePath.isEmpty())
        throw DatabaseError(DatabaseError::Kind::State, QStringLiteral("No active store selected."));
    return database.database().collection(basePath + QLatin1Char('/') + name);
}
