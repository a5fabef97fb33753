#pragma once
#include "store/remote_store.h"

#include "core/data/db/database_engine.h"

#include <memory>

class CloudDatabase;

// A transaction of the cloud database: it reads from the store of record, noting each
// document's version, and collects writes; the database commits them with those versions as
// preconditions, so a document changed meanwhile makes the commit fail and the handler run
// again.
class CloudTransaction : public TransactionBackend
{
public:
    explicit CloudTransaction(std::shared_ptr<CloudDatabase> database) : m_database(std::move(database)) {}

    QCoro::Task<DocumentSnapshot> get(DocumentReference reference) override;
    void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override;
    void update(const DocumentReference& reference, const QVariantMap& data) override;
    void remove(const DocumentReference& reference) override;

    const QList<WriteOperation>& operations() const { return m_operations; }
    const QList<CommitPrecondition>& preconditions() const { return m_preconditions; }
    void finish() { m_finished = true; }

private:
    void check(const DocumentReference& reference) const;

    std::shared_ptr<CloudDatabase> m_database;
    QList<WriteOperation> m_operations;
    QList<CommitPrecondition> m_preconditions;
    bool m_finished = false;
};
