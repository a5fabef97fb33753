#pragma once
#include "core/data/db/database_engine.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/query.h"
#include "core/data/db/snapshots.h"
#include "core/data/db/transaction.h"
#include "core/data/db/write_batch.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

// The one database API, over whichever engine is in use. A cheap value: copies share the
// engine.
class Database
{
public:
    Database() = default;
    explicit Database(std::shared_ptr<DatabaseEngine> engine) : m_engine(std::move(engine)) {}

    bool isValid() const { return m_engine != nullptr; }
    const std::shared_ptr<DatabaseEngine>& engine() const { return m_engine; }

    CollectionReference collection(const QString& path) const;
    DocumentReference doc(const QString& path) const;
    // Every collection named collectionId, at any depth.
    Query collectionGroup(const QString& collectionId) const;
    WriteBatch batch() const;

    // Runs the handler with a transaction and completes with its result once its writes are
    // applied; a failure of the handler or of the commit applies nothing.
    template <typename T>
    QCoro::Task<T> runTransaction(std::function<QCoro::Task<T>(Transaction&)> handler) const
    {
        auto result = std::make_shared<std::optional<T>>();
        QCoro::Task<> run = m_engine->runTransaction(
            [result, handler = std::move(handler)](Transaction& transaction) -> QCoro::Task<> {
                result->emplace(co_await handler(transaction));
            });
        return transactionResult<T>(std::move(run), std::move(result));
    }
    QCoro::Task<> runTransaction(std::function<QCoro::Task<>(Transaction&)> handler) const;

    QCoro::Task<> waitForPendingWrites() const;
    void setSettings(const DatabaseSettings& settings) const;
    // Reports on queued writes (acknowledged, rejected, pending count, link state); nullptr
    // for an engine without a store of record.
    DatabaseSyncEvents* syncEvents() const { return m_engine->syncEvents(); }

    friend bool operator==(const Database& a, const Database& b) { return a.m_engine == b.m_engine; }

private:
    template <typename T>
    static QCoro::Task<T> transactionResult(QCoro::Task<> run, std::shared_ptr<std::optional<T>> result)
    {
        co_await run;
        co_return T(std::move(**result));
    }

    std::shared_ptr<DatabaseEngine> m_engine;
};
