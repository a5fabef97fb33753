/*
 * Builds an app context over a given engine and brings it to the signed-in state in its
 * constructor. The user and store are set first, then the scope keys are synced, and offline
 * storage is initialized last.
 */
#pragma once
#include "app/app_context.h"
#include "app/app_context_parts.h"
#include "core/config/deployment_settings.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "support/database_test_support.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"

// One till over the engine it is given, signed in as `uid` with `storeId` chosen.
struct SignedInTill
{
    SignedInTill(Clock& clock, std::shared_ptr<DatabaseEngine> engine, const QString& uid, const QString& storeId)
        : context(AppContext::Parts{clock, device, DeploymentSettings::load({}), std::move(engine)})
    {
        user.uid = uid;
        context.activeStore().setSignedInUserSource(&user);
        context.activeStore().setChosenStoreId(storeId);
        context.syncScopeKeys();
        awaitTask(context.offlineStorage().initialize());
    }

    // Declared before the context, which is built from device and whose active store is given the
    // address of user; both are also destroyed after it.
    MemoryKeyValueStore device;
    FakeSignedInUser user;
    AppContext context;
};
