/*
 * Plays one refused write from start to end against a cloud client and its store on a fake clock.
 * An update is made while the link is cut, another client has meanwhile deleted the document, and
 * once the link is back the store turns the update down. The refusal must then be found both in
 * the context's current status and in the last value on its status stream.
 */
#include "app/app_context_parts.h"
#include "core/data/app_database.h"
#include "core/services/sync/sync_status_service.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The cloud client's refusals reach the sync status of the context it is part of.
class TestSyncStatusCloud : public QObject
{
    Q_OBJECT
private slots:
    void aWriteTheStoreRefusedLaterIsShown()
    {
        QTemporaryDir folder;
        FakeClock clock;
        CloudTestSetup setup(clock, folder.path());
        MemoryKeyValueStore device;
        AppContext context({clock, device, {}, setup.database});
        const Database db = context.database().database();
        const DocumentReference customer = db.doc("users/s1/customers/c1");
        awaitTask(customer.set({{"name", "Asha"}}));

        setup.link->cut();
        // Another till deletes the customer while this one is offline.
        awaitTask(setup.store->commit(CommitRequest{"other-till", {WriteOperation::remove("users/s1/customers/c1")}, {}}));
        TaskProbe<void> update(customer.update({{"name", "Asha K"}}));
        // One turn of the event loop lets the update get as far as it can without a link. Nobody
        // has judged it yet, so no rejection may be listed.
        QTest::qWait(0);
        QVERIFY(context.syncStatus().status().rejectedWrites().isEmpty());

        // Attached before the link returns, because the stream does not replay statuses sent
        // earlier.
        SnapshotRecorder<GlobalSyncStatus> statuses(context.syncStatus().statusStream());
        setup.link->restore();
        clock.advance(60s);   // the longest wait between two tries
        QTRY_VERIFY(update.isDone());
        QVERIFY(statuses.waitForValues(1));
        const QList<RejectedWrite> rejected = context.syncStatus().status().rejectedWrites();
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(rejected.at(0).paths, QStringList{"users/s1/customers/c1"});
        QCOMPARE(rejected.at(0).message, QString("No document to update: users/s1/customers/c1"));
        QCOMPARE(statuses.values().last().rejectedWrites(), rejected);
    }
};

QTEST_GUILESS_MAIN(TestSyncStatusCloud)
#include "tst_sync_status_cloud.moc"
