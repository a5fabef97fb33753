#pragma once
#include "app/app_context_parts.h"
#include "core/data/db/database.h"
#include "support/member_listing.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/scripted_engine.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/provider_scope.h"
#include "core/services/demo/demo_data_service.h"

#include <QCoreApplication>
#include <chrono>
#include <memory>

// A context over a scripted cloud database (reads can be made to fail), with "owner1" signed
// in to "users/store1", which it owns; cloud function calls go to `functions`.
struct LedgerStore
{
    FakeClock clock{Timestamp::fromMicroseconds(1797304564000000)};
    MemoryKeyValueStore device;
    std::shared_ptr<ScriptedEngine> cloud = ScriptedEngine::create(clock);
    FakeSignedInUser user;
    CloudFunctionHelper::Transport functions;
    std::unique_ptr<AppContext> context;

    void start()
    {
        AppContext::Parts parts{clock, device, DeploymentSettings::load({})};
        parts.cloudDatabase = cloud;
        parts.cloudFunctions = [this](const QString& name, const QVariantMap& data) { return functions(name, data); };
        context = std::make_unique<AppContext>(std::move(parts));
        context->activeStore().setSignedInUserSource(&user);
        awaitTask(context->offlineStorage().initialize());
        seed("users/store1", {{"shopName", "Spice Route"}, {"ownerUid", "owner1"}});
        user.uid = QStringLiteral("owner1");
        context->activeStore().setChosenStoreId(QStringLiteral("store1"));
        context->syncScopeKeys();
    }

    // The seeded demo restaurant, with the scope told that a demo began.
    void startDemo()
    {
        context->database().beginDemo();
        awaitTask(context->demoData().loadDemoData());
        context->providers().advanceDemoGeneration();
    }

    ~LedgerStore()
    {
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    // A member record goes in with the member's store-list entry, as the member functions write it.
    void seed(const QString& path, const QVariantMap& data)
    {
        awaitTask(Database(cloud->inner()).doc(path).set(data));
        if (const auto entry = storeListEntryFor(path, data))
            awaitTask(Database(cloud->inner()).doc(entry->first).set(entry->second));
    }
    std::optional<QVariantMap> stored(const QString& path) const
    {
        return awaitTask(Database(cloud->inner()).doc(path).get()).data();
    }

    void advance(std::chrono::milliseconds step)
    {
        clock.advance(step);
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::processEvents();
            clock.runDue();
        }
    }
};
