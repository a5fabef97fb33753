#pragma once
#include <QStringList>
#include "support/forwarding_engine.h"
#include "support/held_calls.h"
#include "core/utils/clock.h"

#include <chrono>
#include <functional>
#include <optional>

// The demo engine with reads a test can slow down (on the fake clock) or make fail, to stand
// in for a cloud database that is slow or unreachable. Writes pass on unless refused; streams
// pass straight on.
class ScriptedEngine final : public ForwardingEngine
{
public:
    static std::shared_ptr<ScriptedEngine> create(Clock& clock) { return std::make_shared<ScriptedEngine>(clock); }
    explicit ScriptedEngine(Clock& clock);

    // A document read of this path waits this long first.
    std::function<std::optional<std::chrono::milliseconds>(const QString& path)> documentDelay;
    // A document read of this path fails.
    std::function<bool(const QString& path)> failDocument;
    // A query or count over this collection path (or group id) fails.
    std::function<bool(const QString& path)> failQuery;
    // A query over this collection path (or group id) waits this long first.
    std::function<std::optional<std::chrono::milliseconds>(const QString& path)> queryDelay;
    // Every write, alone or as a batch's commit, waits this long before the store takes it.
    std::optional<std::chrono::milliseconds> commitDelay;
    // A single write of this path is refused by the store, as a rule would.
    std::function<bool(const QString& path)> refuseWrite;
    // The slowed reads and writes still waiting; the test ends them before its scope ends.
    HeldCalls held;
    int documentReads = 0;
    QStringList documentPaths;   // every document read, in order

    QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) override;
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override;
    QCoro::Task<qint64> count(QuerySpec spec, Source source) override;
    std::shared_ptr<WriteBatchBackend> batch() override;
    QCoro::Task<> write(WriteOperation operation) override;

private:
    Clock& m_clock;
};
