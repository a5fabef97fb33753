#pragma once
#include "cloud_database.h"

#include "store/cloud_document_store.h"

#include "support/test_link.h"

#include <memory>

// A store of record, the test link to it and a client with its cache, in a folder of their own:
// link with cloud_test_support, then cut, slow or lose acknowledgements through `link` and look
// at the store of record directly through `store`.
struct CloudTestSetup
{
    CloudTestSetup(Clock& clock, const QString& folder)
        : store(std::make_shared<CloudDocumentStore>(folder + "/store.sqlite", clock)),
          link(std::make_shared<TestLink>(store, clock)),
          database(CloudDatabase::open(folder + "/cache.sqlite", link, clock))
    {
    }

    std::shared_ptr<CloudDocumentStore> store;
    std::shared_ptr<TestLink> link;
    std::shared_ptr<CloudDatabase> database;
};
