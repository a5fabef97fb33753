#pragma once
#include "core/data/storage/storage_harness.h"
#include "support/cloud_test_setup.h"

#include <QTemporaryDir>
#include <vector>

// The cloud database client over the embedded store of record: each till is a client with a
// cache of its own and a test link of its own to the one store.
inline StorageEngine cloudStorageEngine()
{
    struct State
    {
        std::unique_ptr<QTemporaryDir> folder;
        std::shared_ptr<CloudDocumentStore> store;
        Clock* clock = nullptr;
        int clients = 0;
        std::vector<std::pair<std::weak_ptr<DatabaseEngine>, std::shared_ptr<TestLink>>> links;
    };
    auto state = std::make_shared<State>();
    return {
        QStringLiteral("cloud engine"),
        [state](FakeClock& clock) {
            state->links.clear();
            state->store.reset();
            state->folder = std::make_unique<QTemporaryDir>();
            state->store = std::make_shared<CloudDocumentStore>(state->folder->path() + "/store.sqlite", clock);
            state->clock = &clock;
        },
        [state] {
            auto link = std::make_shared<TestLink>(state->store, *state->clock);
            const QString cache = state->folder->path() + QStringLiteral("/cache%1.sqlite").arg(++state->clients);
            std::shared_ptr<DatabaseEngine> client = CloudDatabase::open(cache, link, *state->clock);
            state->links.emplace_back(client, link);
            return client;
        },
        [state](const std::shared_ptr<DatabaseEngine>& client, bool up) {
            for (auto& [engine, link] : state->links) {
                if (engine.lock() != client)
                    continue;
                if (!up) {
                    link->cut();
                    continue;
                }
                link->restore();
                static_cast<CloudDatabase*>(client.get())->reconnect();
            }
        },
        [state](const std::shared_ptr<DatabaseEngine>& client, std::chrono::milliseconds travel,
                std::chrono::milliseconds commit) {
            for (auto& [engine, link] : state->links) {
                if (engine.lock() != client)
                    continue;
                link->setDelay(travel);
                link->setCommitDelay(commit);
            }
        },
    };
}
