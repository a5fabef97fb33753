#pragma once
#include "core/data/demo/local_demo_database.h"

// A database engine that hands everything to an in-memory database; a fake overrides only
// what it scripts. References passed through are re-made on the inner database.
class ForwardingEngine : public DatabaseEngine
{
public:
    explicit ForwardingEngine(Clock& clock) : m_inner(LocalDemoDatabase::create(clock)) {}

    const std::shared_ptr<LocalDemoDatabase>& inner() const { return m_inner; }

    FieldValueForm fieldValueForm() const override { return m_inner->fieldValueForm(); }
    void checkDocumentPath(const QString& path) const override { m_inner->checkDocumentPath(path); }
    void checkCollectionPath(const QString& path) const override { m_inner->checkCollectionPath(path); }
    void checkCollectionId(const QString& id) const override { m_inner->checkCollectionId(id); }
    QString newDocumentId() override { return m_inner->newDocumentId(); }

    QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) override
    {
        return m_inner->getDocument(DocumentReference(m_inner, reference.path()), source);
    }
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override { return m_inner->getQuery(spec, source); }
    QCoro::Task<qint64> count(QuerySpec spec, Source source) override { return m_inner->count(spec, source); }
    SnapshotStream<DocumentSnapshot> documentSnapshots(DocumentReference reference, bool metadata) override
    {
        return m_inner->documentSnapshots(DocumentReference(m_inner, reference.path()), metadata);
    }
    SnapshotStream<QuerySnapshot> querySnapshots(QuerySpec spec, bool metadata) override
    {
        return m_inner->querySnapshots(spec, metadata);
    }
    QCoro::Task<> write(WriteOperation operation) override { return m_inner->write(std::move(operation)); }
    std::shared_ptr<WriteBatchBackend> batch() override { return std::make_shared<Batch>(m_inner); }
    QCoro::Task<> runTransaction(TransactionHandler handler) override { return m_inner->runTransaction(handler); }
    QCoro::Task<> waitForPendingWrites() override { return m_inner->waitForPendingWrites(); }
    void applySettings(const DatabaseSettings& settings) override { m_inner->applySettings(settings); }
    DatabaseError missingDocumentError(const QString& path) const override { return m_inner->missingDocumentError(path); }
    DatabaseError unavailable(Surface surface, const QString& member) const override
    {
        return m_inner->unavailable(surface, member);
    }

private:
    // The inner database's batch, taking references made on this engine.
    class Batch final : public WriteBatchBackend
    {
    public:
        explicit Batch(std::shared_ptr<LocalDemoDatabase> inner) : m_inner(inner), m_batch(inner->batch()) {}
        void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override
        {
            m_batch->set(onInner(reference), data, options);
        }
        void update(const DocumentReference& reference, const QVariantMap& data) override
        {
            m_batch->update(onInner(reference), data);
        }
        void remove(const DocumentReference& reference) override { m_batch->remove(onInner(reference)); }
        QCoro::Task<> commit() override { return m_batch->commit(); }

    private:
        DocumentReference onInner(const DocumentReference& reference) const { return {m_inner, reference.path()}; }

        std::shared_ptr<LocalDemoDatabase> m_inner;
        std::shared_ptr<WriteBatchBackend> m_batch;
    };

    std::shared_ptr<LocalDemoDatabase> m_inner;
};
