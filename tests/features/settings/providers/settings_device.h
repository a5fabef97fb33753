#pragma once
#include "app/app_context_parts.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/offline_storage_service.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"

#include <QtTest>

// A device with its store, a cloud database holding store "s1"'s settings document, and the
// app context over both on a fake clock.
struct SettingsDevice
{
    FakeClock clock;
    MemoryKeyValueStore store;
    std::shared_ptr<LocalDemoDatabase> cloud = LocalDemoDatabase::create(clock);
    AppContext context;
    int cloudReads = 0;

    explicit SettingsDevice(QVariantMap stored = {}, QVariantMap cloudSettings = {})
        : store(std::move(stored)), context({clock, store, {}, cloud})
    {
        context.activeStore().setChosenStoreId(QStringLiteral("s1"));
        context.offlineStorage().setUsageCounters({[this] { ++cloudReads; }, {}, {}});
        awaitTask(context.offlineStorage().initialize());
        if (!cloudSettings.isEmpty())
            awaitTask(settingsDocument().set(cloudSettings));
    }

    // The saves a test started run on without being awaited; they finish before the
    // databases go.
    ~SettingsDevice() { QTest::qWait(100); }

    DocumentReference settingsDocument() const
    {
        return Database(cloud).doc(QStringLiteral("users/s1/settings/user_settings"));
    }
    QVariantMap cloudSettings()
    {
        return awaitTask(settingsDocument().get()).data().value_or(QVariantMap());
    }

    // Lets the pending saves reach the device store and the cloud document.
    bool savedLocally(const QString& key, const QVariant& value)
    {
        return QTest::qWaitFor([&] { return store.stored().value(key) == value; }, 5000);
    }
    bool savedToCloud(const QString& key, const QVariant& value)
    {
        return QTest::qWaitFor([&] { return cloudSettings().value(key) == value; }, 5000);
    }
};
