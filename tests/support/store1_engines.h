#pragma once
#include "core/data/demo/local_demo_database.h"
#include "support/cloud_test_setup.h"
#include "support/fake_clock.h"
#include "support/store1_owner_context.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// "users/store1" opened for its owner on one of the two engines: the demo engine in memory, or
// the cloud client with its cache over the test link to a store of record.
struct Store1Engines
{
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<CloudTestSetup> cloud;
    std::shared_ptr<DatabaseEngine> engine;
    std::unique_ptr<AppContext> context;

    void open(bool onCloud, FakeClock& clock, KeyValueStore& device, FakeSignedInUser& user)
    {
        folder = std::make_unique<QTemporaryDir>();
        if (onCloud) {
            cloud = std::make_unique<CloudTestSetup>(clock, folder->path());
            engine = cloud->database;
        } else {
            engine = LocalDemoDatabase::create(clock);
        }
        context = store1OwnerContext(clock, device, user, engine);
    }

    // A test's initTestCase_data: every function runs once per engine, its global column "cloud".
    static void addEngineRows()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("demo engine") << false;
        QTest::newRow("cloud engine") << true;
    }
    // A test's init: the row's engine opened with the clock set to the test's start.
    void openRowEngine(FakeClock& clock, Timestamp start, KeyValueStore& device, FakeSignedInUser& user)
    {
        QFETCH_GLOBAL(bool, cloud);
        clock.set(start);
        open(cloud, clock, device, user);
    }

    // The context goes before its engine; the engine's last queued work runs out before the
    // folder under the cache goes.
    void close()
    {
        context.reset();
        engine.reset();
        cloud.reset();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        folder.reset();
    }
};
