/*
 * Checks how figures and refusals are gathered into one global sync status and passed on to stream
 * listeners and providers. Figures arrive through updateCollection() or are counted from a query
 * snapshot by reportSnapshot(); refusals arrive through reportRejectedWrite() or as an event of
 * the fake cloud. The stream sends later statuses without replaying the current one, so the cases
 * attach a recorder or provider before the change they want to see, then run the event loop until
 * it arrives.
 */
#include "app/app_context_parts.h"
#include "core/data/safe_snapshots.h"
#include "core/services/sync/sync_status_providers.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/fake_linked_cloud.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"

#include <QTest>

using namespace std::chrono_literals;

// QCOMPARE picks this overload to print two statuses that differ. The test library frees the
// returned text, so it has to be a fresh allocation, which QTest::toString makes, and not a
// pointer into a temporary string.
char* toString(const CollectionSyncStatus& status)
{
    return QTest::toString(QStringLiteral("%1: %2 of %3 unsynced, pending %4")
                               .arg(status.collection)
                               .arg(status.unsyncedCount)
                               .arg(status.totalCount)
                               .arg(status.hasPendingWrites));
}

namespace {

// Holds one application context on fakes. The context is built from the clock, device and cloud,
// so they are declared above it; members are destroyed in reverse order, which takes the context
// down while those three still exist.
struct Harness
{
    FakeClock clock;
    MemoryKeyValueStore device;
    std::shared_ptr<FakeLinkedCloud> cloud = std::make_shared<FakeLinkedCloud>(clock);
    AppContext context{{clock, device, {}, cloud}};

    // A refusal's error-log write is still queued on the cloud's write chain, which outlives the
    // context; it must run while the clock it reads is here.
    ~Harness() { settle(); }

    SyncStatusService& sync() { return context.syncStatus(); }
    void settle()
    {
        // Delivery is queued, so a status or snapshot is not there when the call that caused it
        // returns. The second pass is for whatever the first one leaves in the queue.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Settles after moving the clock, so work that the step makes due has had its turn before the
    // caller compares anything. A step of 0ms still runs what is due now.
    void advance(std::chrono::milliseconds step)
    {
        clock.advance(step);
        settle();
    }
};

// Builds a snapshot without a database; the null pointers are enough because the figures come from
// the list and its flags. Document i is named b followed by i and takes its pending flag from the
// list: {true, false} gives b0 pending and b1 confirmed. The snapshot's own flag is passed
// separately, so a case can set it independently of the documents.
QuerySnapshot snapshotOf(const QList<bool>& pendingDocuments, bool pendingSnapshot)
{
    QList<DocumentSnapshot> docs;
    for (int i = 0; i < pendingDocuments.size(); ++i)
        docs.append(DocumentSnapshot(DocumentReference(nullptr, QStringLiteral("users/s1/bills/b%1").arg(i)),
                                     QVariantMap{{"n", i}}, {pendingDocuments.at(i), false}));
    return QuerySnapshot(nullptr, docs, {pendingSnapshot, false});
}

}

// Every case builds its own Harness, so collections and refusals reported in one case cannot show
// up in another.
class TestSyncStatusService : public QObject
{
    Q_OBJECT
private slots:
    void totalsOverTheCollectionsInFirstReportOrder()
    {
        Harness h;
        SnapshotRecorder<GlobalSyncStatus> recorder(h.sync().statusStream());
        h.sync().updateCollection("bills", true, 100, 3);
        h.sync().updateCollection("customers", false, 40, 0);
        QVERIFY(recorder.waitForValues(2));
        QCOMPARE(recorder.values().at(0).totalUnsynced(), 3);
        // The customers add 0 unsynced documents to the 3 of the bills, yet the report still sends
        // a status of its own.
        QCOMPARE(recorder.values().at(1).totalUnsynced(), 3);

        h.sync().updateCollection("products", true, 12, 2);
        // With bills down from 3 to 0, the total is 0 + 0 + 2 = 2. The entry keeps its first
        // place, which the order check below would catch if a report removed it and appended it
        // again.
        h.sync().updateCollection("bills", false, 100, 0);   // replaced in place
        QVERIFY(recorder.waitForValues(4));
        const GlobalSyncStatus last = recorder.values().at(3);
        QCOMPARE(last.totalUnsynced(), 2);
        QStringList order;
        for (const CollectionSyncStatus& entry : last.collections())
            order.append(entry.collection);
        QCOMPARE(order, (QStringList{"bills", "customers", "products"}));
        QCOMPARE(last.collection("bills"), (CollectionSyncStatus{"bills", 100, 0, false}));
        // A collection that was not reported reads as an entry with its name and zeros, so callers
        // need no separate check for a missing one.
        QCOMPARE(last.collection("expenses"), (CollectionSyncStatus{"expenses", 0, 0, false}));
        QCOMPARE(h.sync().status(), last);
    }

    void aStatusIsACopyOfTheMomentItWasSent()
    {
        Harness h;
        SnapshotRecorder<GlobalSyncStatus> recorder(h.sync().statusStream());
        h.sync().updateCollection("bills", true, 10, 1);
        h.sync().updateCollection("bills", true, 10, 5);
        // Both values are read after the second update. Had the statuses shared the service's
        // list, the first would show 5 here as well, not 1.
        QVERIFY(recorder.waitForValues(2));
        QCOMPARE(recorder.values().at(0).totalUnsynced(), 1);
        QCOMPARE(recorder.values().at(1).totalUnsynced(), 5);
    }

    void everyListenerGetsLaterStatusesOnly()
    {
        Harness h;
        h.sync().updateCollection("bills", true, 10, 1);
        SnapshotRecorder<GlobalSyncStatus> first(h.sync().statusStream());
        h.settle();
        QVERIFY(first.values().isEmpty());   // no replay
        h.sync().updateCollection("customers", true, 4, 4);
        SnapshotRecorder<GlobalSyncStatus> second(h.sync().statusStream());
        // The first listener has now been sent two statuses and the second one. The later listener
        // still sees the whole state: 1 for bills, 4 for customers and 0 for expenses make 5.
        h.sync().updateCollection("expenses", false, 2, 0);
        QVERIFY(first.waitForValues(2));
        QVERIFY(second.waitForValues(1));
        h.settle();
        QCOMPARE(second.values().size(), 1);
        QCOMPARE(second.values().at(0).totalUnsynced(), 5);
        first.subscription().cancel();
        h.sync().updateCollection("expenses", true, 2, 2);
        // Waiting on the second listener proves that the new status went out, so the unchanged
        // count of the first shows that its cancellation worked.
        QVERIFY(second.waitForValues(2));
        QCOMPARE(first.values().size(), 2);
    }

    void snapshotFiguresCountDocumentsWithPendingWrites_data()
    {
        QTest::addColumn<QList<bool>>("documents");
        QTest::addColumn<bool>("snapshotPending");
        QTest::addColumn<int>("unsynced");
        QTest::newRow("empty") << QList<bool>{} << false << 0;
        QTest::newRow("all confirmed") << QList<bool>{false, false, false} << false << 0;
        QTest::newRow("two of four pending") << QList<bool>{true, false, true, false} << true << 2;
        QTest::newRow("all pending") << QList<bool>{true, true} << true << 2;
    }
    void snapshotFiguresCountDocumentsWithPendingWrites()
    {
        QFETCH(QList<bool>, documents);
        QFETCH(bool, snapshotPending);
        QFETCH(int, unsynced);
        Harness h;
        h.sync().reportSnapshot("bills", snapshotOf(documents, snapshotPending));
        // The total is the length of the list and the unsynced count is the number of true flags,
        // so {true, false, true, false} gives 2 of 4. hasPendingWrites is compared with the
        // snapshot's own flag.
        QCOMPARE(h.sync().status().collection("bills"),
                 (CollectionSyncStatus{"bills", int(documents.size()), unsynced, snapshotPending}));
    }

    void unsyncedCountsRiseWhileTheLinkIsCutAndFallAfterItReturns()
    {
        // Writes go straight to the cloud, while the listener reads through the context's database
        // and hands its snapshots to the service, as a screen's query would.
        Harness h;
        const Database cloud(h.cloud);
        const CollectionReference bills = cloud.collection("users/s1/bills");
        awaitTask(bills.doc("b0").set({{"total", 10}}));
        StreamSubscription subscription = safeSnapshots(h.context.database(), bills)
            .listen(nullptr, [&](const QuerySnapshot& snapshot) { h.sync().reportSnapshot("bills", snapshot); });
        h.advance(0ms);
        QCOMPARE(h.sync().status().collection("bills"), (CollectionSyncStatus{"bills", 1, 0, false}));

        h.cloud->cut();
        TaskProbe<void> first(bills.doc("b1").set({{"total", 20}}));
        TaskProbe<void> second(bills.doc("b2").set({{"total", 30}}));
        h.settle();
        // The two writes made offline already appear in the listener's results, so the total is 3
        // with 2 pending. Their tasks stay open, because they finish on the cloud's answer and not
        // on the local change.
        h.advance(5s);
        QCOMPARE(h.sync().status().collection("bills"), (CollectionSyncStatus{"bills", 3, 2, true}));
        QCOMPARE(h.sync().status().totalUnsynced(), 2);
        QVERIFY(!first.isDone() && !second.isDone());

        h.cloud->restore();
        h.settle();
        QVERIFY(first.isDone() && second.isDone());
        h.advance(5s);
        QCOMPARE(h.sync().status().collection("bills"), (CollectionSyncStatus{"bills", 3, 0, false}));
        subscription.cancel();
    }

    void refusedWritesAreKeptMostRecentLast()
    {
        Harness h;
        SnapshotRecorder<GlobalSyncStatus> recorder(h.sync().statusStream());
        h.sync().updateCollection("bills", true, 5, 1);
        // Moves the clock off its start, so that the time compared below is the time of the
        // refusal and not that of the harness.
        h.advance(1s);
        h.sync().reportRejectedWrite({"users/s1/bills/b1"}, "Missing or insufficient permissions.");
        QVERIFY(recorder.waitForValues(2));
        const GlobalSyncStatus status = recorder.values().at(1);
        QCOMPARE(status.rejectedWrites().size(), 1);
        QCOMPARE(status.rejectedWrites().at(0),
                 (RejectedWrite{{"users/s1/bills/b1"}, "Missing or insufficient permissions.", h.clock.now()}));
        QCOMPARE(status.totalUnsynced(), 1);   // a refusal is not a pending write

        // Together with b1 this reports keptRejections + 6 refusals. The oldest six, b1 and x0 to
        // x4, must drop out, which leaves x5 first and x(keptRejections + 4) last.
        for (int i = 0; i < SyncStatusService::keptRejections + 5; ++i)
            h.sync().reportRejectedWrite({QStringLiteral("users/s1/bills/x%1").arg(i)}, "refused");
        const QList<RejectedWrite> kept = h.sync().status().rejectedWrites();
        QCOMPARE(kept.size(), SyncStatusService::keptRejections);
        QCOMPARE(kept.last().paths, QStringList{QStringLiteral("users/s1/bills/x%1").arg(SyncStatusService::keptRejections + 4)});
        QCOMPARE(kept.first().paths, QStringList{"users/s1/bills/x5"});
    }

    void theCloudClientsRefusalsAreShown()
    {
        Harness h;
        SnapshotRecorder<GlobalSyncStatus> recorder(h.sync().statusStream());
        // Raises the client's event directly, with no write behind it. Both paths of the one
        // refused write stay together in one entry, and the entry's time comes from the clock; the
        // id and the error kind are not among the compared fields.
        emit h.cloud->events.writeRejected(WriteRejection{"w1", {"users/s1/bills/b1", "users/s1/counters/billing"},
                                                          DatabaseError::Kind::PermissionDenied,
                                                          "Missing or insufficient permissions."});
        QVERIFY(recorder.waitForValues(1));
        QCOMPARE(recorder.values().at(0).rejectedWrites(),
                 (QList<RejectedWrite>{{{"users/s1/bills/b1", "users/s1/counters/billing"},
                                        "Missing or insufficient permissions.", h.clock.now()}}));
    }

    void unsyncedCountIsZeroUntilAStatusArrives()
    {
        Harness h;
        h.sync().updateCollection("bills", true, 9, 9);   // before the provider listened: not seen
        auto status = h.context.providers().watch<GlobalSyncStatusProvider>();
        auto unsynced = h.context.providers().watch<UnsyncedCountProvider>();
        h.settle();
        QVERIFY(status->isLoading());
        // The status has no value yet, and the count falls back to 0 instead of loading as well,
        // so a reader of the count always has a number.
        QCOMPARE(unsynced->value(), 0);
        h.sync().updateCollection("customers", true, 4, 3);
        // The 9 bills reported before the provider listened are still held by the service, so the
        // first status to arrive carries 9 + 3 = 12.
        QTRY_COMPARE(unsynced->value(), 12);
        QVERIFY(status->hasValue() && !status->isLoading());
    }

    void statusListensAfreshWhenConnectivityChanges()
    {
        Harness h;
        FakeConnectivity platform;
        awaitTask(h.context.connectivity().initialize(platform));
        auto status = h.context.providers().watch<GlobalSyncStatusProvider>();
        auto unsynced = h.context.providers().watch<UnsyncedCountProvider>();
        h.sync().updateCollection("bills", true, 3, 3);
        QTRY_COMPARE(unsynced->value(), 3);

        // A connectivity change makes the provider listen again. Since the stream does not replay,
        // it goes back to loading even though the service still holds the 3 unsynced bills.
        platform.change({ConnectivityResult::none});
        QTRY_VERIFY(status->isLoading());
        // The next report ends the loading state; its 1 replaces the 3 for the same collection.
        h.sync().updateCollection("bills", true, 3, 1);
        QTRY_COMPARE(unsynced->value(), 1);
        QVERIFY(!status->isLoading());
    }
};

QTEST_GUILESS_MAIN(TestSyncStatusService)
#include "tst_sync_status_service.moc"
