#pragma once
#include "core/data/db/database_engine.h"

#include <memory>

// A transaction that collects its writes for its engine to commit when the handler has
// finished; each engine reads in its own way and gives its wording for the refusals.
class CollectingTransaction : public TransactionBackend
{
public:
    CollectingTransaction(std::shared_ptr<DatabaseEngine> engine, QString finishedMessage,
                          DatabaseError mixedReferences)
        : m_engine(std::move(engine)),
          m_finishedMessage(std::move(finishedMessage)),
          m_mixedReferences(std::move(mixedReferences))
    {
    }

    void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override;
    void update(const DocumentReference& reference, const QVariantMap& data) override;
    void remove(const DocumentReference& reference) override;

    const QList<WriteOperation>& operations() const { return m_operations; }
    void finish() { m_finished = true; }

protected:
    // Throws once the transaction has finished or for a reference of another engine.
    void check(const DocumentReference& reference) const;

private:
    std::shared_ptr<DatabaseEngine> m_engine;
    QString m_finishedMessage;
    DatabaseError m_mixedReferences;
    QList<WriteOperation> m_operations;
    bool m_finished = false;
};
