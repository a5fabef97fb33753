#pragma once
#include "support/cloud_test_setup.h"
#include "support/memory_key_value_store.h"
#include "support/store1_owner_context.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

// The store1 owner's context on the cloud engine: the client over the test link to a store of
// record, in a folder of its own. Link with cloud_test_support.
struct Store1CloudContext
{
    explicit Store1CloudContext(Clock& clock)
        : cloud(clock, folder.path()), context(store1OwnerContext(clock, device, user, cloud.database))
    {
    }
    // Writes the context left running finish before the client and its store go.
    ~Store1CloudContext()
    {
        context.reset();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    Database database() const { return Database(cloud.database); }

    QTemporaryDir folder;
    MemoryKeyValueStore device;
    FakeSignedInUser user;
    CloudTestSetup cloud;
    std::unique_ptr<AppContext> context;
};
