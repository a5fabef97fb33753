#pragma once
#include "cloud_database.h"

#include "store/cloud_document_store.h"

#include "support/database_api_suite.h"
#include "support/test_link.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

// A store of record, the test link to it and a client with its cache, in a folder of their own.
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

// The cloud database with its own wording, for the shared API suite; each database gets a new
// store of record and cache in `folders`.
inline DatabaseSuiteEngine cloudSuiteEngine(Clock& clock, std::vector<std::unique_ptr<QTemporaryDir>>& folders)
{
    return {
        [&clock, &folders] {
            folders.push_back(std::make_unique<QTemporaryDir>());
            return Database(CloudTestSetup(clock, folders.back()->path()).database);
        },
        [](SuiteMessage key, const QStringList& args) -> QString {
            switch (key) {
            case SuiteMessage::InvalidDocumentPath:
                return "Invalid document path: " + args.value(0);
            case SuiteMessage::InvalidCollectionPath:
                return "Invalid collection path: " + args.value(0);
            case SuiteMessage::MissingDocument:
                return "No document to update: " + args.value(0);
            case SuiteMessage::MissingDocumentRead:
                return "The document does not exist: " + args.value(0);
            case SuiteMessage::InvalidGroupId:
                return "A collection ID must not be empty or contain a slash.";
            case SuiteMessage::BatchCommitted:
                return "This batch has already been committed.";
            case SuiteMessage::TransactionFinished:
                return "This transaction has already finished.";
            case SuiteMessage::ReadAfterWrite:
                return "Every read of a transaction must come before its writes.";
            case SuiteMessage::MixedReferences:
                return "A reference of another database cannot be used here.";
            case SuiteMessage::Incomparable:
                // The query rules, and so their wording, are the demo engine's.
                return "Cannot compare local field values " + args.value(0) + " and " + args.value(1) + ".";
            }
            return {};
        },
        false,
    };
}
