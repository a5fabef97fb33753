#pragma once
#include "app/app_context_parts.h"
#include "cloud_database.h"
#include "network_store_link.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/provider_scope.h"
#include "core/services/cloud_function_helper.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/served_functions.h"
#include "support/served_store_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

// A till's own services a page may reach beyond the cloud's: none by default.
struct ServedTillDevice
{
    CloudStorage* storage = nullptr;
    Camera* camera = nullptr;
    Geolocation* geolocation = nullptr;
};

// One till of a served store, as a device on the restaurant's network runs it: the app's own
// context and device store, its cloud database client over the network link and its callable
// functions over HTTP, both carrying an ID token of `uid`, with the store `storeId` chosen.
class ServedTill
{
public:
    ServedTill(ServedStoreFixture& served, FakeClock& clock, const QString& uid, const QString& email,
               const QString& storeId, ServedTillDevice device = {})
        : m_database(CloudDatabase::open(m_folder.filePath("cache.sqlite"), served.linkAs(uid, email, clock), clock))
    {
        AppContext::Parts parts{clock, m_device, DeploymentSettings::load({})};
        parts.cloudDatabase = m_database;
        parts.storage = device.storage;
        parts.camera = device.camera;
        parts.geolocation = device.geolocation;
        parts.cloudFunctions = servedFunctions(served.http(), served.origin(), served.idTokenFor(uid, email));
        context = std::make_unique<AppContext>(std::move(parts));
        context->activeStore().setSignedInUserSource(&m_user);
        awaitTask(context->offlineStorage().initialize());
        m_user.uid = uid;
        context->activeStore().setChosenStoreId(storeId);
        // The signed-in account as the shell's session hands it to the pages' providers: the
        // device's auth notifier has no identity service here to name it.
        context->providers().setKeys({storeId, uid, 0});
    }

    // A write's answer still on its way keeps the client alive: it ends while the link's
    // HTTP client is here.
    ~ServedTill()
    {
        context.reset();
        const std::weak_ptr<CloudDatabase> client = m_database;
        m_database.reset();
        QTest::qWaitFor([&] { return client.expired(); }, 5000);
    }

    MemoryKeyValueStore& device() { return m_device; }

    std::unique_ptr<AppContext> context;

private:
    QTemporaryDir m_folder;
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    std::shared_ptr<CloudDatabase> m_database;
};
