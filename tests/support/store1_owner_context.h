#pragma once
#include "app/app_context_parts.h"
#include "support/database_test_support.h"
#include "support/fake_signed_in_user.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/provider_scope.h"

#include <memory>

// A context over `engine` with "owner1" signed in to "users/store1", which they own and which
// is named "Spice Route"; over the local cloud `network` tells of, when one is given.
inline std::unique_ptr<AppContext> store1OwnerContext(Clock& clock, KeyValueStore& device, FakeSignedInUser& user,
                                                      const std::shared_ptr<DatabaseEngine>& engine,
                                                      CloudNetwork* network = nullptr)
{
    AppContext::Parts parts{clock, device, DeploymentSettings::load({}), engine};
    parts.cloudNetwork = network;
    auto context = std::make_unique<AppContext>(std::move(parts));
    context->activeStore().setSignedInUserSource(&user);
    awaitTask(context->offlineStorage().initialize());
    user.uid = "owner1";
    context->activeStore().setChosenStoreId("store1");
    context->providers().setKeys({"store1", "owner1", 0});
    QVariantMap store;
    store.insert("shopName", "Spice Route");
    store.insert("ownerUid", "owner1");
    awaitTask(Database(engine).doc("users/store1").set(store));
    return context;
}
