#pragma once
#include "core/data/demo/local_demo_database.h"
#include "support/database_api_suite.h"

// The demo engine with its own wording, for the shared API suite.
inline DatabaseSuiteEngine demoSuiteEngine(Clock& clock)
{
    return {
        [&clock] { return Database(LocalDemoDatabase::create(clock)); },
        [](SuiteMessage key, const QStringList& args) -> QString {
            switch (key) {
            case SuiteMessage::InvalidDocumentPath:
                return "Invalid local document path: " + args.value(0);
            case SuiteMessage::InvalidCollectionPath:
                return "Invalid local collection path: " + args.value(0);
            case SuiteMessage::MissingDocument:
            case SuiteMessage::MissingDocumentRead:
                return "Local record does not exist: " + args.value(0);
            case SuiteMessage::InvalidGroupId:
                return "Enter a collection ID without slashes.";
            case SuiteMessage::BatchCommitted:
                return "This local batch has already committed.";
            case SuiteMessage::TransactionFinished:
                return "This local transaction has finished.";
            case SuiteMessage::ReadAfterWrite:
                return "Read all records before writing in a transaction.";
            case SuiteMessage::MixedReferences:
                return "Cannot mix demo and live references.";
            case SuiteMessage::Incomparable:
                return "Cannot compare local field values " + args.value(0) + " and " + args.value(1) + ".";
            }
            return {};
        },
    };
}
