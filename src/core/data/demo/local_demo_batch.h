#pragma once
#include "core/data/db/database_engine.h"

#include <memory>

class LocalDemoDatabase;

// A demo write batch: operations collected, then queued as one commit.
class LocalDemoBatch : public WriteBatchBackend
{
public:
    explicit LocalDemoBatch(std::shared_ptr<LocalDemoDatabase> database) : m_database(std::move(database)) {}

    void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override;
    void update(const DocumentReference& reference, const QVariantMap& data) override;
    void remove(const DocumentReference& reference) override;
    QCoro::Task<> commit() override;

private:
    void check(const DocumentReference* reference) const;

    std::shared_ptr<LocalDemoDatabase> m_database;
    QList<WriteOperation> m_operations;
    bool m_committed = false;
};
