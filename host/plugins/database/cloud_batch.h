#pragma once
#include "core/data/db/database_engine.h"

#include <memory>

class CloudDatabase;

// A batch of the cloud database: its writes go to the cache and the queue as one, and to the
// store of record in one commit.
class CloudBatch : public WriteBatchBackend
{
public:
    explicit CloudBatch(std::shared_ptr<CloudDatabase> database) : m_database(std::move(database)) {}

    void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override;
    void update(const DocumentReference& reference, const QVariantMap& data) override;
    void remove(const DocumentReference& reference) override;
    QCoro::Task<> commit() override;

private:
    void check(const DocumentReference* reference) const;

    std::shared_ptr<CloudDatabase> m_database;
    QList<WriteOperation> m_operations;
    bool m_committed = false;
};
