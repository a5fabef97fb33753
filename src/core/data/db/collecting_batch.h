#pragma once
#include "core/data/db/database_engine.h"

#include <functional>
#include <memory>
#include <vector>

// A write batch that collects its operations and hands them to its engine as one commit; the
// engine gives its wording for the refusals.
class CollectingBatch : public WriteBatchBackend
{
public:
    using Commit = std::function<QCoro::Task<>(QList<WriteOperation>)>;
    // Sees each operation as it is added and may take its data into a form of the engine's own
    // (an encoded document, say), so that the caller's values can go at once.
    using Take = std::function<void(WriteOperation&)>;

    CollectingBatch(std::shared_ptr<DatabaseEngine> engine, Commit commit, QString committedMessage,
                    DatabaseError mixedReferences, Take take = {})
        : m_engine(std::move(engine)),
          m_commit(std::move(commit)),
          m_committedMessage(std::move(committedMessage)),
          m_mixedReferences(std::move(mixedReferences)),
          m_take(std::move(take))
    {
    }

    void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override;
    void update(const DocumentReference& reference, const QVariantMap& data) override;
    void remove(const DocumentReference& reference) override;
    QCoro::Task<> commit() override;

private:
    void check(const DocumentReference* reference) const;
    void add(WriteOperation operation);

    std::shared_ptr<DatabaseEngine> m_engine;
    Commit m_commit;
    QString m_committedMessage;
    DatabaseError m_mixedReferences;
    Take m_take;
    // A vector while collecting: it grows by moving its operations, where a list copies them.
    std::vector<WriteOperation> m_operations;
    bool m_committed = false;
};
