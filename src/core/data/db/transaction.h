#pragma once
#include "core/data/db/database_engine.h"

#include <memory>

// Given to a transaction's handler: read what the writes depend on first, then write; the
// writes are committed together when the handler has finished.
class Transaction
{
public:
    explicit Transaction(std::shared_ptr<TransactionBackend> backend) : m_backend(std::move(backend)) {}

    QCoro::Task<DocumentSnapshot> get(const DocumentReference& reference);
    Transaction& set(const DocumentReference& reference, const QVariantMap& data, SetOptions options = {});
    Transaction& update(const DocumentReference& reference, const QVariantMap& data);
    Transaction& updateFields(const DocumentReference& reference, const FieldUpdates& data);
    Transaction& remove(const DocumentReference& reference);

private:
    std::shared_ptr<TransactionBackend> m_backend;
};
