#pragma once
#include "core/data/db/query.h"

#include <QString>

class ActiveStoreManager;
class AppDatabase;

// The collection `name` under the active store, on the database selected now (the demo
// database during a demo). Fails with "No active store selected." without a store, so nothing
// is read or written outside one.
CollectionReference storeCollection(const AppDatabase& database, const ActiveStoreManager& activeStore,
                                    const QString& name);
