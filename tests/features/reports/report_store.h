#pragma once
#include "app/app_context_parts.h"
#include "core/data/active_store_manager.h"
#include "core/data/db/database.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/provider_scope.h"
#include "support/database_test_support.h"
#include "support/fake_clipboard.h"
#include "support/fake_clock.h"
#include "support/fake_files.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/fake_sharing.h"
#include "support/scripted_engine.h"

#include <memory>

// A context over a scripted cloud database (its queries can be made to fail) with "owner1"
// signed in to their store "users/owner1", the clock standing at `now`; shares, previews and
// exports go to fakes.
struct ReportStore
{
    explicit ReportStore(const QDateTime& now, CloudNetwork* network = nullptr) : clock(Timestamp::fromDateTime(now))
    {
        AppContext::Parts parts{clock, device, DeploymentSettings::load({})};
        parts.cloudNetwork = network;
        parts.cloudDatabase = cloud;
        parts.sharing.shareSheet = &sheet;
        parts.sharing.printDialog = &dialog;
        parts.documents = &documents;
        parts.clipboard = &clipboard;
        context = std::make_unique<AppContext>(std::move(parts));
        context->activeStore().setSignedInUserSource(&user);
        awaitTask(context->offlineStorage().initialize());
        put("users/owner1", {{"shopName", "Spice"}, {"ownerUid", "owner1"}});
        user.uid = QStringLiteral("owner1");
        context->activeStore().setChosenStoreId(QStringLiteral("owner1"));
        context->syncScopeKeys();
        context->providers().setKeys({"owner1", "owner1", 0});
    }

    // Writes the document of the store ("bills/b1") or, with "users/" first, of that path.
    void put(const QString& path, const QVariantMap& data)
    {
        const QString full = path.startsWith(QLatin1String("users/")) ? path : QStringLiteral("users/owner1/") + path;
        awaitTask(Database(cloud->inner()).doc(full).set(data));
    }

    FakeClock clock;
    MemoryKeyValueStore device;
    FakeShareSheet sheet;
    FakePrintDialog dialog;
    TemporaryDocumentsFolder documents;
    FakeClipboard clipboard;
    std::shared_ptr<ScriptedEngine> cloud = ScriptedEngine::create(clock);
    FakeSignedInUser user;
    std::unique_ptr<AppContext> context;
    // The cloud's slowed queries still waiting go on before the context goes.
    const HeldCalls::Ending cloudCallsEnd{cloud->held};
};
