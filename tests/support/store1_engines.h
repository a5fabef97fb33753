#pragma once
#include "core/data/demo/local_demo_database.h"
#include "support/cloud_test_setup.h"
#include "support/fake_clock.h"
#include "support/store1_owner_context.h"

#include <QCoreApplication>
#include <QTemporaryDir>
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
