#pragma once
#include "core/data/db/database_engine.h"
#include "core/data/db/query_reader.h"
#include "core/data/db/watch_index.h"
#include "core/data/db/write_applier.h"
#include "core/data/demo/demo_document_store.h"
#include "core/data/demo/demo_write_chain.h"
#include "core/data/demo/seed/seed_documents.h"

#include <QObject>
#include <QSet>
#include <chrono>
#include <map>
#include <memory>
#include <utility>

class Clock;

// The in-memory database of a demo: the database API's operations on documents held only in
// memory, every write queued on one serial chain, snapshot streams told of each commit that
// touches what they watch. Nothing of it reaches the disk or the network.
class LocalDemoDatabase : public DatabaseEngine
{
public:
    static std::shared_ptr<LocalDemoDatabase> create(Clock& clock);
    ~LocalDemoDatabase() override;

    // Stores the documents at once, outside the write chain, keeping the given maps; an invalid
    // path stops the load with the documents before it stored.
    void loadSeedData(const SeedDocuments& documents);
    // Drops every document and ends every stream; everything after fails.
    QCoro::Task<> close();
    bool isClosed() const { return m_closed; }

    FieldValueForm fieldValueForm() const override { return FieldValueForm::Demo; }
    void checkDocumentPath(const QString& path) const override;
    void checkCollectionPath(const QString& path) const override;
    void checkCollectionId(const QString& collectionId) const override;
    QString newDocumentId() override;

    QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) override;
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override;
    QCoro::Task<qint64> count(QuerySpec spec, Source source) override;
    SnapshotStream<DocumentSnapshot> documentSnapshots(DocumentReference reference,
                                                       bool includeMetadataChanges) override;
    SnapshotStream<QuerySnapshot> querySnapshots(QuerySpec spec, bool includeMetadataChanges) override;

    QCoro::Task<> write(WriteOperation operation) override;
    std::shared_ptr<WriteBatchBackend> batch() override;
    QCoro::Task<> runTransaction(TransactionHandler handler) override;
    QCoro::Task<> waitForPendingWrites() override;
    void applySettings(const DatabaseSettings& settings) override;

    DatabaseError missingDocumentError(const QString& path) const override;
    DatabaseError unavailable(Surface surface, const QString& member) const override;

    // Used by the batch and the transaction of this database.
    QCoro::Task<> commitQueued(QList<WriteOperation> operations);
    DocumentSnapshot readDocument(const DocumentReference& reference) const;
    void checkOpen() const;
    static DatabaseError mixedReferences();

private:
    explicit LocalDemoDatabase(Clock& clock);

    struct Listener
    {
        QuerySpec spec;                  // query listeners
        DocumentReference reference;     // document listeners
        std::weak_ptr<StreamChannel<DocumentSnapshot>> documentChannel;
        std::weak_ptr<StreamChannel<QuerySnapshot>> queryChannel;
    };

    std::shared_ptr<LocalDemoDatabase> self();
    void checkPath(const QString& path, bool document) const;
    // Applies the operations as one commit, or throws and applies nothing.
    void commit(const QList<WriteOperation>& operations);
    QuerySnapshot readQuery(const QuerySpec& spec) const;
    // The query read over every document of its collection (or group).
    QList<QueryCandidate> scan(const QueryReader& reader, const QuerySpec& spec) const;
    void notify(const QSet<QString>& changedPaths);
    void emitTo(const Listener& listener) const;
    template <typename T>
    SnapshotStream<T> watch(Listener listener, std::weak_ptr<StreamChannel<T>> Listener::*channelSlot);
    quint64 addListener(Listener listener);
    void removeListener(quint64 id);

    Clock& m_clock;
    WriteApplier m_applier;
    QObject m_context;
    DemoWriteChain m_chain;
    DemoDocumentStore m_store;
    qint64 m_idCounter = 0;
    bool m_closed = false;

    quint64 m_nextListener = 0;
    std::map<quint64, Listener> m_listeners;   // in the order they started listening
    WatchIndex m_watchIndex;
};
