/*
 * Checks what completing an order reports when the store confirms it, when the link is cut, when
 * the commit never answers, when it is refused and when the order is missing. Each test builds a
 * SharedStore, puts a Till on it and seeds the store's data before calling completeOrder. The
 * hanging and refusing cases hand the till a ScriptedCommitEngine, then read its counters to see
 * that the attempt began and that no document listener was left open. Time comes from the shared
 * fake clock, so the timeout is reached by advancing it and not by waiting.
 */
#include "order_tills.h"

#include "support/forwarding_engine.h"
#include "support/held_calls.h"

#include <QtTest>

namespace {

// An engine whose batches and transactions never end until the test ends them (then they fail as
// the store refusing them), or fail at once, and which counts the document listeners still open
// and the transactions started.
class ScriptedCommitEngine final : public ForwardingEngine
{
public:
    enum class Commit { hangs, fails };

    ScriptedCommitEngine(Clock& clock, Commit commit) : ForwardingEngine(clock), m_commit(commit) {}

    // Shared because the stream closures below keep their own copy: a cancel that runs after the
    // engine is gone still has a counter to lower.
    std::shared_ptr<int> openListeners = std::make_shared<int>(0);
    int transactions = 0;
    // Held calls end with the same refusal that the failing mode throws at once.
    HeldCalls held{[] { return std::make_exception_ptr(refused()); }};

    // The handler is never run, so nothing it would write reaches the store. As this is a
    // coroutine, the throw is kept in the task and surfaces where the caller awaits it, not at the
    // call.
    QCoro::Task<> runTransaction(TransactionHandler) override
    {
        // Counted before either outcome, so a test can wait for the attempt even when it hangs.
        ++transactions;
        if (m_commit == Commit::fails)
            throw refused();
        const Completion answer = held.silent();
        co_await answer.wait();
    }

    std::shared_ptr<WriteBatchBackend> batch() override { return std::make_shared<Batch>(m_commit, held); }

    SnapshotStream<DocumentSnapshot> documentSnapshots(DocumentReference reference, bool metadata) override
    {
        // Named through the base class, since a plain virtual call would come back here and
        // recurse.
        SnapshotStream<DocumentSnapshot> inner = ForwardingEngine::documentSnapshots(reference, metadata);
        std::shared_ptr<int> open = openListeners;
        return SnapshotStream<DocumentSnapshot>([inner, open](const std::shared_ptr<StreamChannel<DocumentSnapshot>>& channel) {
            // Counts when a listener attaches, not when the stream is made.
            ++*open;
            // The channel's cancel handler owns the subscription, and the subscription owns this
            // callback. A strong pointer to the channel here would close that ring and keep all
            // three alive.
            std::weak_ptr<StreamChannel<DocumentSnapshot>> weak = channel;
            auto subscription = std::make_shared<StreamSubscription>(inner.listen(nullptr, [weak](const DocumentSnapshot& s) {
                if (auto alive = weak.lock())
                    alive->add(s);
            }));
            channel->setOnCancel([subscription, open] {
                subscription->cancel();
                --*open;
            });
        });
    }

private:
    static DatabaseError refused()
    {
        return DatabaseError(DatabaseError::Kind::PermissionDenied, QStringLiteral("The store refused the batch."));
    }

    // Drops the writes it is given, so seeded data stays as it was whatever the commit does.
    class Batch final : public WriteBatchBackend
    {
    public:
        Batch(Commit commit, HeldCalls held) : m_commit(commit), m_held(std::move(held)) {}
        void set(const DocumentReference&, const QVariantMap&, SetOptions) override {}
        void update(const DocumentReference&, const QVariantMap&) override {}
        void remove(const DocumentReference&) override {}
        QCoro::Task<> commit() override
        {
            if (m_commit == Commit::fails)
                throw refused();
            const Completion answer = m_held.silent();
            co_await answer.wait();
        }

    private:
        Commit m_commit;
        HeldCalls m_held;
    };

    Commit m_commit;
};

// A served order at table t1 with one served line, ready to be billed. Tests look for its status
// to go from "served" to "billed".
OrderModel tableOrder()
{
    OrderModel order;
    order.id = QStringLiteral("o1");
    order.orderNumber = 321;
    order.tableId = QStringLiteral("t1");
    order.items = {line("p1", "Dal", 120.0, 1, OrderItemStatus::served)};
    order.status = OrderStatus::served;
    return order;
}

}

// Completing an order on a fake clock: confirmed by the store, held on the device while the
// link is down, or unconfirmed after 10 s; a refused commit goes to the error log.
class OrderCompletionTest : public QObject
{
    Q_OBJECT

private slots:
    void confirmedOnlineIsSynced()
    {
        SharedStore shared(Engine::cloud);
        Till till(shared, "till");
        seedStore(till);
        till.seed("orders/o1", tableOrder().toFirestore());
        QCOMPARE(till.run(till.orders().completeOrder("o1")), OrderCompletionResult::synced);
        // Reads the shared store directly and not through the till, so a copy held on the device
        // cannot satisfy the check.
        const std::optional<StoredDocument> order = shared.store->read(storePath + "orders/o1");
        QVERIFY(order);
        QCOMPARE(order->data.value("status").toString(), QString("billed"));
    }

    void withTheLinkCutTheDeviceCopyAnswersPending()
    {
        SharedStore shared(Engine::cloud);
        Till till(shared, "till");
        seedStore(till);
        till.seed("orders/o1", tableOrder().toFirestore());
        // The table points back at o1, so the later check can see it freed together with the
        // order.
        till.seed("tables/t1", {{"number", qint64(1)}, {"status", "occupied"}, {"currentOrderId", "o1"}});
        till.cutLink(true);
        QCOMPARE(till.run(till.orders().completeOrder("o1")), OrderCompletionResult::pending);
        // Pending means the store itself has not changed yet: it still says "served" until the
        // link returns.
        QCOMPARE(shared.store->read(storePath + "orders/o1")->data.value("status").toString(),
                 QString("served"));
        till.cutLink(false);
        // Lets the queued completion reach the store before it is read again; both the order and
        // its table must arrive.
        till.settle();
        QCOMPARE(shared.store->read(storePath + "orders/o1")->data.value("status").toString(),
                 QString("billed"));
        QCOMPARE(shared.store->read(storePath + "tables/t1")->data.value("status").toString(),
                 QString("available"));
    }

    void neitherAnswerIn10sIsNotConfirmed()
    {
        SharedStore shared(Engine::demo);
        auto engine = std::make_shared<ScriptedCommitEngine>(shared.clock, ScriptedCommitEngine::Commit::hangs);
        Till till(shared, "till", engine);
        seedStore(till);
        till.seed("orders/o1", tableOrder().toFirestore());
        TaskProbe<OrderCompletionResult> completion(till.orders().completeOrder("o1"));
        // Declared after the probe and the till, so it is destroyed before them.
        const HeldCalls::Ending ending(engine->held);
        // The clock may move only once the attempt has reached the engine; advancing sooner could
        // pass the time before the wait had started.
        QVERIFY(QTest::qWaitFor([&] { return engine->transactions == 1; }, 5000));
        shared.clock.advance(std::chrono::milliseconds(9999));
        // Gives a timeout that fired too early the chance to show. At 9999 ms the task must still
        // be open, and the next 1 ms makes the full 10000.
        QCoreApplication::processEvents();
        QVERIFY(!completion.isDone());
        shared.clock.advance(std::chrono::milliseconds(1));
        QVERIFY(QTest::qWaitFor([&] { return completion.isDone(); }, 5000));
        QCOMPARE(completion.errorText(), QString("Order completion was not confirmed locally or by the server. "
                                                 "Check the order status before retrying."));
        // Giving up must also cancel the document listeners, or they would outlive the completion.
        QCOMPARE(*engine->openListeners, 0);
    }

    void aRefusedBatchGoesToTheErrorLog()
    {
        SharedStore shared(Engine::demo);
        auto engine = std::make_shared<ScriptedCommitEngine>(shared.clock, ScriptedCommitEngine::Commit::fails);
        Till till(shared, "till", engine);
        seedStore(till);
        till.seed("orders/o1", tableOrder().toFirestore());
        QCOMPARE(till.failure(till.orders().completeOrder("o1")), QString("The store refused the batch."));
        // The caller gets its error without waiting for the log, so the entry is polled for.
        // Batches and transactions both fail on this engine, so the entry has to be written by
        // another route.
        QVERIFY(QTest::qWaitFor([&] { return till.run(till.db().collection("error_logs").get()).size() == 1; }, 5000));
        const QVariantMap entry = *till.run(till.db().collection("error_logs").get()).docs().at(0).data();
        QCOMPARE(entry.value("message").toString(), QString("The store refused the batch."));
        const QVariantMap metadata = entry.value("metadata").toMap();
        QCOMPARE(metadata.value("operation").toString(), QString("completeOrder"));
        QCOMPARE(metadata.value("orderPath").toString(), storePath + "orders/o1");
        QCOMPARE(*engine->openListeners, 0);
    }

    void aMissingOrderCannotBeCompleted()
    {
        SharedStore shared(Engine::demo);
        Till till(shared, "till");
        seedStore(till);
        // A missing order fails with its id in the text, and is not reported as pending or synced.
        QCOMPARE(till.failure(till.orders().completeOrder("gone")), QString("Cannot complete missing order gone."));
    }
};

// The test class has Q_OBJECT inside a .cpp file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(OrderCompletionTest)
#include "tst_order_completion.moc"
