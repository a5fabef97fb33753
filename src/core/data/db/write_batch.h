#pragma once
#include "core/data/db/database_engine.h"

#include <memory>

// Writes collected and applied as one: all of them or none.
class WriteBatch
{
public:
    explicit WriteBatch(std::shared_ptr<WriteBatchBackend> backend) : m_backend(std::move(backend)) {}

    WriteBatch& set(const DocumentReference& reference, const QVariantMap& data, SetOptions options = {});
    WriteBatch& update(const DocumentReference& reference, const QVariantMap& data);
    WriteBatch& updateFields(const DocumentReference& reference, const FieldUpdates& data);
    WriteBatch& remove(const DocumentReference& reference);
    // Completes when the engine has applied the whole batch.
    QCoro::Task<> commit();

private:
    std::shared_ptr<WriteBatchBackend> m_backend;
};

class Database;
// The operations as one batch on the database, committed: all of them or none.
QCoro::Task<> commitWrites(const Database& database, QList<WriteOperation> operations);
