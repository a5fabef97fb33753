#pragma once
#include "quick_items.h"
#include "running_app.h"

#include "plugins/key_value_store/file_key_value_store.h"

#include "core/platform/cloud_database_source.h"
#include "core/platform/plugin_names.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/demo_store_copy.h"
#include "support/fake_connectivity.h"
#include "support/fake_identity.h"
#include "support/fake_printing.h"
#include "support/memory_key_value_store.h"
#include "core/utils/clock.h"

#include <QTemporaryDir>
#include <memory>

// The real program signed in as the owner of a live store on the cloud engine: the cloud client
// over the test link to a store of record of its own, which holds the demo restaurant's profile,
// catalogue and coupons; the owner's account held by the identity service; the device's
// settings in memory, with the demo owner's printer settings and a raw receipt queue whose jobs
// the printer fake keeps.
class LiveStoreApp
{
public:
    static inline const QString ownerUid = QStringLiteral("live_owner");
    static inline const QString receiptQueue = QStringLiteral("Counter Printer");

    // `deviceFile`, when given, holds the device's settings across runs instead of memory;
    // `moreFakes` puts further doubles in place of host plugins.
    explicit LiveStoreApp(QString deviceFile = {}, RunningApp::Fakes moreFakes = {})
        : m_cloud(Clock::system(), m_folder.path()),
          m_app([this, deviceFile, moreFakes](PlatformRegistry& platform) {
              platform.registerPlugin(PluginNames::cloudDatabase, std::make_unique<Source>(m_cloud.database));
              auto identity = std::make_unique<FakeIdentity>();
              identity->setCurrentUser(identityUser(ownerUid, QStringLiteral("owner@example.com")));
              platform.registerPlugin(PluginNames::authentication, std::move(identity));
              platform.registerPlugin(PluginNames::connectivity, std::make_unique<FakeConnectivity>());
              auto printing = std::make_unique<FakeSystemPrinting>();
              printing->installed = {{receiptQueue, QStringLiteral("ipp://localhost/printers/counter"), true}};
              printer = printing.get();
              platform.registerPlugin(PluginNames::documentPrinting, std::move(printing));
              QVariantMap device = DemoStoreCopy::printerSettings(Clock::system().now());
              device.insert(QStringLiteral("printer_type"), QStringLiteral("system"));
              device.insert(QStringLiteral("printer_usb_name"), receiptQueue);
              if (!deviceFile.isEmpty())
                  platform.provide<KeyValueStore>(std::make_unique<FileKeyValueStore>(deviceFile));
              else
                  platform.provide<KeyValueStore>(std::make_unique<MemoryKeyValueStore>(device));
              if (moreFakes)
                  moreFakes(platform);
          })
    {
        copied = awaitTask(DemoStoreCopy::copyInto(*m_cloud.store, ownerUid, Clock::system().now()));
    }

    // Starts the program and waits until the owner's store is open on its till, the product
    // grid filled.
    bool start()
    {
        if (!m_app.start())
            return false;
        QQuickView* view = m_app.view();
        const auto onTill = [this] { return m_app.router().location() == QStringLiteral("/billing"); };
        // The store list opens the only store by itself; "Open" is the way in otherwise.
        if (!QTest::qWaitFor([&] {
                if (QQuickItem* open = findItem(view, QStringLiteral("openButton")); open && open->isEnabled()
                    && open->isVisible() && !onTill())
                    QMetaObject::invokeMethod(open, "clicked");
                return onTill();
            }, 60000))
            return false;
        return QTest::qWaitFor([&] {
            QQuickItem* grid = findItem(view, QStringLiteral("productGrid"));
            return grid && grid->isVisible() && grid->property("currentItem").value<QQuickItem*>();
        }, 20000);
    }

    RunningApp& app() { return m_app; }
    // The store of record, read directly.
    CloudDocumentStore& store() { return *m_cloud.store; }
    // The same store of record, for another till's link to it.
    const std::shared_ptr<CloudDocumentStore>& sharedStore() const { return m_cloud.store; }
    // The device's cloud client, which has cached every change of the store since it opened.
    CloudDatabase& client() { return *m_cloud.database; }
    QString storePath() const { return QStringLiteral("users/") + ownerUid; }

    int copied = 0;
    FakeSystemPrinting* printer = nullptr;

private:
    class Source final : public CloudDatabaseSource
    {
    public:
        explicit Source(std::shared_ptr<DatabaseEngine> database) : m_database(std::move(database)) {}
        std::shared_ptr<DatabaseEngine> database() override { return m_database; }

    private:
        std::shared_ptr<DatabaseEngine> m_database;
    };

    QTemporaryDir m_folder;
    CloudTestSetup m_cloud;
    RunningApp m_app;
};
