#pragma once
#include "core/data/db/database.h"

#include <QObject>
#include <QStringList>
#include <functional>

// The refusals whose wording belongs to the engine.
enum class SuiteMessage {
    InvalidDocumentPath,     // args: path
    InvalidCollectionPath,   // args: path
    MissingDocument,         // args: path (an update of it)
    MissingDocumentRead,     // args: path (a field read from its snapshot)
    InvalidGroupId,
    BatchCommitted,
    TransactionFinished,
    ReadAfterWrite,
    MixedReferences,
    Incomparable,            // args: first value, second value (as text)
};

// An engine under test: how to make a fresh, empty database of it, and its wording.
struct DatabaseSuiteEngine
{
    std::function<Database()> create;
    std::function<QString(SuiteMessage, const QStringList&)> message;
    // Whether a query stream emits again when a write to its collection leaves its result
    // unchanged (the demo engine does; the cloud database emits changes only).
    bool reemitsUnchangedResults = true;
};

// The behaviour every engine of the database API shares, run against the API only. Each engine's
// test runs it with its own factory: QTest::qExec(new DatabaseApiSuite(engine), argc, argv).
class DatabaseApiSuite : public QObject
{
    Q_OBJECT
public:
    explicit DatabaseApiSuite(DatabaseSuiteEngine engine);

private slots:
    void init();

    void invalidPaths_data();
    void invalidPaths();
    void references();
    void valuesRoundTrip();
    void writes_data();
    void writes();
    void transforms_data();
    void transforms();
    void updateOfMissingDocumentFails();
    void batchAppliesAllOrNothing_data();
    void batchAppliesAllOrNothing();
    void batchRefusals();
    void queries_data();
    void queries();
    void rangeOverMixedKindsFails();
    void nullOrderedFieldsAreKeptFirst();
    void limitMustBePositive();
    void cursorAndLimitPage();
    void countFollowsLimit();
    void groupQueries();
    void missingDocumentSnapshot();
    void documentStream();
    void queryStreamReemitsForItsCollectionOnly();
    void streamPauseResumeAndCancel();
    void streamErrorKeepsStreamOpen();
    void transactionReadModifyWrite();
    void transactionRefusals();
    void transactionHandlerFailureAppliesNothing();
    void waitForPendingWritesAfterFailure();

private:
    QString message(SuiteMessage key, const QStringList& args = {}) const;
    void seed(const QList<std::pair<QString, QVariantMap>>& documents);

    DatabaseSuiteEngine m_engine;
    Database m_db;
};
