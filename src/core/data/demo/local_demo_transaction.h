#pragma once
#include "core/data/db/database_engine.h"

#include <memory>

class LocalDemoDatabase;

// A demo transaction inside its turn on the write chain: it reads the store directly and
// collects writes, which the database commits when the handler has finished.
class LocalDemoTransaction : public TransactionBackend
{
public:
    explicit LocalDemoTransaction(std::shared_ptr<LocalDemoDatabase> database) : m_database(std::move(database)) {}

    QCoro::Task<DocumentSnapshot> get(DocumentReference reference) override;
    void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override;
    void update(const DocumentReference& reference, const QVariantMap& data) override;
    void remove(const DocumentReference& reference) override;

    const QList<WriteOperation>& operations() const { return m_operations; }
    void finish() { m_finished = true; }

private:
    void check(const DocumentReference& reference) const;

    std::shared_ptr<LocalDemoDatabase> m_database;
    QList<WriteOperation> m_operations;
    bool m_finished = false;
};
