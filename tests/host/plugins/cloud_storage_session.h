/*
 * Brings a storage client up in dependency order: the cloud starts first, its origin and key
 * configure the identity client, a new account signs in, and the storage client then takes that
 * identity by plain pointer.
 */
#pragma once
#include "plugins/authentication/cloud_identity_client.h"
#include "plugins/storage/cloud_storage_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"

#include <QTemporaryDir>
#include <memory>

// The app's storage client against a local cloud on loopback, signed in through the app's
// identity client as a fresh account.
struct CloudStorageSession
{
    explicit CloudStorageSession(Clock& clock) : fixture(clock)
    {
        fixture.cloud.start();
        identity = std::make_unique<CloudIdentityClient>(
            CloudIdentityClient::Settings{fixture.cloud.origin(), fixture.cloud.webApiKey(), device.filePath("session.json")},
            http, clock);
        uid = awaitTask(identity->createUserWithEmailAndPassword("chef@example.com", "tandoor-1")).uid;
        storage = std::make_unique<CloudStorageClient>(fixture.cloud.origin(), fixture.cloud.storageBucket(), http,
                                                       identity.get());
    }

    LocalCloudFixture fixture;
    NetworkHttpClient http;
    QTemporaryDir device;
    // Declared before `storage`, which keeps working through this object's raw pointer: members go
    // in reverse order, so the storage client is destroyed first.
    std::unique_ptr<CloudIdentityClient> identity;
    std::unique_ptr<CloudStorageClient> storage;
    QString uid;
};
