#pragma once
#include "core/data/db/database_engine.h"

// Given to a transaction's handler: read what the writes depend on first, then write; the
// writes are committed together when the handler has finished.
class Transaction
{
public:
    explicit Transaction(TransactionBackend& backend) : m_backend(&backend) {}

    QCoro::Task<DocumentSnapshot> get(const DocumentReference& reference);
    Transaction& set(const DocumentReference& reference, const QVariantMap& data, SetOptions options = {});
    Transaction& update(const DocumentReference& reference, const QVariantMap& data);
    Transaction& update(const DocumentReference& reference, const FieldUpdates& data);
    Transaction& remove(const DocumentReference& reference);

private:
    TransactionBackend* m_backend;
};
