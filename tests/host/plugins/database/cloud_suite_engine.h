/*
 * Builds the engine description that runs the shared database suite on the cloud client: one
 * function makes a fresh database for a test, the other gives the exact error text expected for a
 * message key. Both the clock and `folders` are captured by reference, so they must outlive the
 * engine and the suite using it.
 */
#pragma once
#include "support/cloud_test_setup.h"

#include "support/database_api_suite.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

// The cloud database with its own wording, for the shared API suite; each database gets a new
// store of record and cache in `folders`.
inline DatabaseSuiteEngine cloudSuiteEngine(Clock& clock, std::vector<std::unique_ptr<QTemporaryDir>>& folders)
{
    return {
        [&clock, &folders] {
            // The folder is stored before the database opens in it, and stays in the vector
            // afterwards, so the files outlast this call and no two databases share one.
            folders.push_back(std::make_unique<QTemporaryDir>());
            return Database(CloudTestSetup(clock, folders.back()->path()).database);
        },
        [](SuiteMessage key, const QStringList& args) -> QString {
            // QStringList::value() gives an empty string for a missing argument, so a short list
            // shortens the wording instead of asserting.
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
