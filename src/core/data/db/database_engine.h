#pragma once
#include "core/data/db/database_error.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/field_transform.h"
#include "core/data/db/query_definition.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/snapshots.h"
#include "core/data/db/write_operation.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class DatabaseSyncEvents;
class Transaction;

// The engine side of a write batch: it collects operations and commits them as one.
class WriteBatchBackend
{
public:
    virtual ~WriteBatchBackend() = default;
    virtual void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) = 0;
    virtual void update(const DocumentReference& reference, const QVariantMap& data) = 0;
    virtual void remove(const DocumentReference& reference) = 0;
    virtual QCoro::Task<> commit() = 0;
};

// The engine side of a running transaction: reads first, then writes, committed together.
class TransactionBackend
{
public:
    virtual ~TransactionBackend() = default;
    virtual QCoro::Task<DocumentSnapshot> get(DocumentReference reference) = 0;
    virtual void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) = 0;
    virtual void update(const DocumentReference& reference, const QVariantMap& data) = 0;
    virtual void remove(const DocumentReference& reference) = 0;
};

// Settings of an engine with an on-device cache.
struct DatabaseSettings
{
    bool persistenceEnabled = true;
    qint64 cacheSizeBytes = 100 * 1024 * 1024;
};

// What every engine (the in-memory demo engine, the cloud client) implements. Feature code
// never sees it: it uses Database and the references, which forward here.
class DatabaseEngine : public std::enable_shared_from_this<DatabaseEngine>
{
public:
    // The form of field transforms this engine takes; AppFieldValue builds values in it.
    using FieldValueForm = FieldTransform::Form;
    // The part of the interface a refused member belongs to, for the refusal's wording.
    enum class Surface { Database, Document, Query, Snapshot, Aggregate };

    using TransactionHandler = std::function<QCoro::Task<>(Transaction&)>;

    virtual ~DatabaseEngine() = default;

    virtual FieldValueForm fieldValueForm() const = 0;

    // Each throws DatabaseError when the path cannot name a document, a collection or a
    // collection id, or the engine can no longer be used.
    virtual void checkDocumentPath(const QString& path) const = 0;
    virtual void checkCollectionPath(const QString& path) const = 0;
    virtual void checkCollectionId(const QString& collectionId) const = 0;
    virtual QString newDocumentId() = 0;

    virtual QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) = 0;
    virtual QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) = 0;
    virtual QCoro::Task<qint64> count(QuerySpec spec, Source source) = 0;
    virtual SnapshotStream<DocumentSnapshot> documentSnapshots(DocumentReference reference,
                                                               bool includeMetadataChanges) = 0;
    virtual SnapshotStream<QuerySnapshot> querySnapshots(QuerySpec spec, bool includeMetadataChanges) = 0;

    // Completes when the engine has applied the write.
    virtual QCoro::Task<> write(WriteOperation operation) = 0;
    virtual std::shared_ptr<WriteBatchBackend> batch() = 0;
    virtual QCoro::Task<> runTransaction(TransactionHandler handler) = 0;
    // Completes when every write queued so far has finished, successfully or not.
    virtual QCoro::Task<> waitForPendingWrites() = 0;
    virtual void applySettings(const DatabaseSettings& settings) = 0;
    // The engine's reports on queued writes; none for an engine without a store of record.
    virtual DatabaseSyncEvents* syncEvents() { return nullptr; }

    // The error of a field read from a snapshot of a missing document.
    virtual DatabaseError missingDocumentError(const QString& path) const = 0;
    // The error of a member this engine does not offer.
    virtual DatabaseError unavailable(Surface surface, const QString& member) const = 0;
};
