/*
 * Follows a product image through the upload queue, with storage, file picker, network and clock
 * replaced by fakes. An image begins as a draft, is attached to a product, waits on the fake
 * clock, is uploaded, and its address ends in the product's imageUrl while the entry leaves the
 * queue. Tests that use the queue first call start(), which builds the store the service lives in;
 * the two that only decode stored text need none. The fakes outlive that store and are shared
 * between tests, so init() resets the storage and cleanup() lets running work end before the store
 * goes.
 */
#include "features/permissions/permission_test_store.h"
#include "features/products/image_fixtures.h"
#include "support/fake_cloud_storage.h"
#include "support/fake_connectivity.h"
#include "support/fake_files.h"
#include "support/task_failure.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "features/products/services/pending_product_image_upload_service.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Expected value for comparing whole stats. As processing defaults to false, the short form also
// claims that no run is under way.
PendingImageQueueStats counts(int drafts, int pending, int failed, bool processing = false)
{
    return PendingImageQueueStats{drafts, pending, failed, processing};
}

}

// The product-image queue on fakes: drafts, links, uploads on the online update, back-off and
// its limit, retries, the stored text, and a restart with queued images.
class TestPendingProductImageQueue : public QObject
{
    Q_OBJECT

    FakeCloudStorage m_storage;
    FakeFilePicker m_files;
    FakeConnectivity m_network;
    // Null until start(). It is given pointers to the fakes and so is declared after them: members
    // are destroyed in reverse order, and the store goes first.
    std::unique_ptr<PermissionTestStore> m_store;

    // Looked up at each call, so that after a restart it gives the service of the new store and
    // not one that went with the old.
    PendingProductImageUploadService& queue() { return m_store->context().services().get<PendingProductImageUploadService>(); }
    FakeClock& clock() { return m_store->clock(); }

    // The order matters: the network's answer is set before connectivity is initialized from it,
    // and the user is signed in before the queue starts. The last settle() ends whatever starting
    // set off, so a test's first check sees a quiet queue.
    void start(bool online = true)
    {
        m_network.results = {online ? ConnectivityResult::wifi : ConnectivityResult::none};
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}),
                                                        PermissionTestPlatform{&m_storage, &m_files});
        m_store->signInToStore1();
        awaitTask(m_store->context().connectivity().initialize(m_network));
        awaitTask(queue().initialize());
        settle();
    }

    void seedProduct(const QString& id)
    {
        // The product has no imageUrl, so one found later can only come from an upload.
        m_store->seed("users/store1/products/" + id, {{"name", "Paneer Tikka"}, {"price", 180.0}, {"stock", qint64(4)}});
    }
    QVariant storedImage(const QString& id)
    {
        return awaitTask(Database(m_store->context().database().database()).doc("users/store1/products/" + id).get())
            .get("imageUrl");
    }

    // A linked entry for `productId`, made while offline and linked at once.
    QString linkedDraft(const QString& productId)
    {
        // The network is in whatever state start() left it. The id returned is that of the queue
        // entry, not of the product.
        const QString id = awaitTask(queue().createDraft(photoBytes(150, 150), "store1"));
        awaitTask(queue().attachDraftToProduct(id, productId, QStringLiteral("store1")));
        return id;
    }

    // Lets running work finish without moving the fake clock, so an entry waiting for its next try
    // goes on waiting. The rounds come first because a run that has not begun yet would leave
    // processing false, and the check alone would pass too soon.
    void settle()
    {
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
        QTRY_VERIFY(!queue().stats().processing);
    }

    // The queue has to hear of the connection while it is running, so this reports a change.
    // Setting results, as start() does, comes before connectivity is initialized.
    void goOnline() { m_network.change({ConnectivityResult::wifi}); }

private slots:
    // The storage fake lives as long as the test object. Without this, the 100 failures set by one
    // test would reach the next.
    void init()
    {
        m_storage.objects.clear();
        m_storage.uploads.clear();
        m_storage.failures = 0;
        m_storage.stallUploads = false;
    }
    void cleanup()
    {
        // Held uploads are let go first. A run still hanging on one would keep processing true,
        // and settle() would wait in vain.
        m_storage.release();
        if (m_store)
            settle();
        // Only after settling, so that no upload is still running in a store that is being
        // destroyed.
        m_store.reset();
    }

    void freshQueueIsEmpty()
    {
        start();
        QCOMPARE(queue().stats(), counts(0, 0, 0, false));
        QVERIFY(!queue().retryScheduled());
    }

    void offlineDraftIsUploadedWhenOnline()
    {
        start(false);
        seedProduct("p1");
        const QString id = awaitTask(queue().createDraft(photoBytes(150, 150), "store1"));
        QCOMPARE(queue().stats(), counts(1, 0, 0));
        // The store is left out here. The product must still be found in store1, which the draft
        // was made for and the user is signed in to.
        awaitTask(queue().attachDraftToProduct(id, "p1", std::nullopt));
        QCOMPARE(queue().stats(), counts(0, 1, 0));
        settle();
        // The entry is linked and pending, so only the missing connection holds it back.
        QVERIFY(m_storage.uploads.isEmpty());

        // Some time offline, then the connection comes back.
        clock().advance(std::chrono::minutes(2));
        // The two minutes have already taken the entry past its first wait of one second, so the
        // online update alone has to start the upload.
        goOnline();
        QTRY_COMPARE(m_storage.uploads.size(), 1);
        settle();
        QCOMPARE(queue().stats(), counts(0, 0, 0));
        // The path is built from the owner's user id, owner1, and not from the store id. Only its
        // beginning is compared.
        QVERIFY(m_storage.uploads.first().path.startsWith("users/owner1/products/product_p1_"));
        QCOMPARE(storedImage("p1").toString(), FakeCloudStorage::addressOf(m_storage.uploads.first().path));
        QVERIFY(queue().entries().isEmpty());
    }

    // Stops 1 ms before the end of each wait and then steps over it, so a try that comes too early
    // fails the test as surely as one that never comes. The waits double from 1 to 16 seconds, and
    // the fifth failure ends them.
    void failuresBackOffThenGiveUp()
    {
        start();
        seedProduct("p1");
        // Far more failures than there will be tries, so no upload succeeds until the test sets
        // this to 0.
        m_storage.failures = 100;
        m_network.results = {ConnectivityResult::wifi};
        linkedDraft("p1");
        settle();
        // Linked just now: the first try waits out its one second.
        QCOMPARE(m_storage.uploads.size(), 0);
        QVERIFY(queue().retryScheduled());
        const QList<int> waits{1000, 2000, 4000, 8000, 16000};
        for (qsizetype attempt = 0; attempt < waits.size(); ++attempt) {
            // For the third try the wait is 4000 ms: after 3999 there are still two uploads, and
            // one more millisecond brings the third.
            clock().advance(std::chrono::milliseconds(waits.at(attempt) - 1));
            settle();
            QCOMPARE(m_storage.uploads.size(), attempt);
            clock().advance(std::chrono::milliseconds(1));
            QTRY_COMPARE(m_storage.uploads.size(), attempt + 1);
            // An upload is listed when it begins, while its failure reaches the entry only
            // afterwards. Reading attempts before settling could still give the old number.
            settle();
            QCOMPARE(queue().entries().first().attempts, int(attempt + 1));
        }
        QCOMPARE(queue().stats(), counts(0, 0, 1));
        QCOMPARE(queue().entries().first().lastError, std::optional<QString>("connection reset"));
        QVERIFY(!queue().retryScheduled());
        // Much longer than the last wait of 16 seconds, so a sixth try would have shown by now.
        clock().advance(std::chrono::minutes(5));
        settle();
        QCOMPARE(m_storage.uploads.size(), 5);

        // "Retry failed": pending again from 0, tried once its second has passed.
        m_storage.failures = 0;
        // The count of attempts goes back to 0, and with it the wait to the first step of one
        // second. An entry left at 5 would be at its limit still.
        awaitTask(queue().retryFailedUploads());
        QCOMPARE(queue().entries().first().attempts, 0);
        QCOMPARE(queue().stats(), counts(0, 1, 0));
        clock().advance(std::chrono::seconds(1));
        QTRY_COMPARE(m_storage.uploads.size(), 6);
        settle();
        QCOMPARE(queue().stats(), counts(0, 0, 0));
        QVERIFY(storedImage("p1").toString().startsWith("https://storage.test/"));
    }

    void syncNowSkipsTheWaitButNotTheLimit()
    {
        start();
        seedProduct("p1");
        m_storage.failures = 100;
        linkedDraft("p1");
        settle();
        // The clock stands still in this test, so the entry's first second has not passed. The
        // upload can only come from the forced run.
        awaitTask(queue().processPendingUploads(true));
        QCOMPARE(m_storage.uploads.size(), 1);
        // Four more forced runs make five failures, and the entry counts as failed. The sixth call
        // below must add no upload, so forcing lifts the wait but not the limit.
        for (int i = 0; i < 4; ++i)
            awaitTask(queue().processPendingUploads(true));
        QCOMPARE(queue().stats(), counts(0, 0, 1));
        awaitTask(queue().processPendingUploads(true));
        QCOMPARE(m_storage.uploads.size(), 5);
    }

    // Guards against a run that writes back the list it started with: entries added while it
    // waited for an upload would be lost.
    void draftsMadeDuringARunSurviveIt()
    {
        start();
        seedProduct("p1");
        seedProduct("p2");
        m_storage.stallUploads = true;
        linkedDraft("p1");
        settle();
        // The task is kept and not awaited, because it cannot end while the upload is held. It
        // starts running at the call, and the test goes on beside it.
        QCoro::Task<> run = queue().processPendingUploads(true);
        QTRY_COMPARE(m_storage.uploads.size(), 1);
        QVERIFY(queue().stats().processing);

        // While the upload hangs: a new draft, and another one linked.
        const QString loose = awaitTask(queue().createDraft(photoBytes(150, 150), "store1"));
        const QString second = awaitTask(queue().createDraft(photoBytes(150, 150), "store1"));
        awaitTask(queue().attachDraftToProduct(second, "p2", QStringLiteral("store1")));
        // Turned off before the release, so that nothing uploaded afterwards is held in its turn.
        m_storage.stallUploads = false;
        m_storage.release();
        awaitTask(std::move(run));

        const QList<PendingProductImageUpload> left = queue().entries();
        // The entry for p1 is done and gone. The second one stays although it is linked, since it
        // was linked after the run had begun, and the order of creation is kept.
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(0).id, loose);
        QVERIFY(left.at(0).isDraft());
        QCOMPARE(left.at(1).id, second);
        QCOMPARE(left.at(1).productId, std::optional<QString>("p2"));
        QVERIFY(storedImage("p1").isValid());
    }

    void linkingAnUnknownDraftChangesNothing()
    {
        start(false);
        awaitTask(queue().createDraft(photoBytes(150, 150), "store1"));
        // Counts the writes to the device, so that even saving an unchanged queue would be
        // noticed.
        const int writes = m_store->device().writes();
        awaitTask(queue().attachDraftToProduct("404", "p1", QStringLiteral("store1")));
        QCOMPARE(m_store->device().writes(), writes);
        QCOMPARE(queue().stats(), counts(1, 0, 0));
    }

    void draftWithoutAStoreIsRefused()
    {
        start(false);
        // The user is signed in to store1, yet an empty store id is refused and not replaced by
        // the active store.
        QCOMPARE(failureText(queue().createDraft(photoBytes(150, 150), QString())),
                 QStringLiteral("No active store found for pending image upload draft"));
    }

    void productInTheActiveStoreIsFound()
    {
        start(false);
        m_store->seed("users/store2/products/p9", {{"name", "Lassi"}});
        const QString id = awaitTask(queue().createDraft(photoBytes(150, 150), "store1"));
        awaitTask(queue().attachDraftToProduct(id, "p9", QStringLiteral("store1")));
        // Draft and link both name store1, but p9 exists only in store2. The upload must therefore
        // find the product through the store chosen by the time it runs.
        m_store->context().activeStore().setChosenStoreId(QStringLiteral("store2"));
        clock().advance(std::chrono::minutes(2));
        goOnline();
        QTRY_COMPARE(m_storage.uploads.size(), 1);
        settle();
        // Read directly, because storedImage() looks in store1.
        QVERIFY(awaitTask(Database(m_store->context().database().database()).doc("users/store2/products/p9").get())
                    .get("imageUrl").toString().startsWith("https://"));
        QVERIFY(queue().entries().isEmpty());
    }

    void restartKeepsTheQueue()
    {
        start(false);
        seedProduct("p1");
        const QString loose = awaitTask(queue().createDraft(photoBytes(150, 150), "store1"));
        linkedDraft("p1");
        // Device text and product are copied out now, since both go when the store is destroyed.
        const QVariantMap device = m_store->device().stored();
        const QVariantMap products = awaitTask(Database(m_store->context().database().database())
                                                   .doc("users/store1/products/p1").get()).data().value_or(QVariantMap());
        // Destroyed before the new store is built. Assigning a new one over it would build the
        // second while the first was still alive on the same fakes.
        m_store.reset();

        // The program starts again, online, on what the device kept.
        m_network.results = {ConnectivityResult::wifi};
        // Repeats the steps of start() by hand, because the saved text has to be put on the device
        // after the store exists and before the queue is initialized.
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}),
                                                        PermissionTestPlatform{&m_storage, &m_files});
        m_store->signInToStore1();
        awaitTask(m_store->device().setString(PendingProductImageUploadService::storageKey,
                                              device.value(PendingProductImageUploadService::storageKey).toString()));
        m_store->seed("users/store1/products/p1", products);
        awaitTask(m_store->context().connectivity().initialize(m_network));
        awaitTask(queue().initialize());
        QCOMPARE(queue().stats().drafts, 1);
        settle();
        // Its first try waits out the second after its link.
        clock().advance(std::chrono::seconds(1));
        QTRY_COMPARE(m_storage.uploads.size(), 1);
        settle();
        // The linked image is uploaded, and the loose draft is still a draft under its old id: a
        // restart neither drops it nor sends it.
        QCOMPARE(queue().stats(), counts(1, 0, 0));
        QCOMPARE(queue().entries().first().id, loose);
        QVERIFY(storedImage("p1").toString().startsWith("https://"));
    }

    void storedTextRoundTrips()
    {
        // One draft and one linked entry with three tries. Since the whole text is compared, the
        // order of keys, the written nulls, the escaped quotes and the length of fractions (.250
        // but .250125) are all fixed by this test.
        const QString text = QStringLiteral(
            "[{\"id\":\"1797304564000000\",\"storeId\":\"store1\",\"productId\":null,\"imageBase64\":\"/9j/4AAQ\",\"attempts\":0,"
            "\"lastError\":null,\"lastAttemptAt\":\"2026-12-16T11:28:43.250\",\"createdAt\":\"2026-12-16T11:28:43.250125\"},"
            "{\"id\":\"1797304564000001\",\"storeId\":\"store1\",\"productId\":\"p1\",\"imageBase64\":\"/9j/\",\"attempts\":3,"
            "\"lastError\":\"Upload \\\"failed\\\"\",\"lastAttemptAt\":\"2026-12-16T11:29:00.000\",\"createdAt\":\"2026-12-16T11:28:43.000\"}]");
        // The time passed in is only the fallback for missing or unreadable times. Both entries
        // carry their own, so it must leave no trace in the text.
        const QList<PendingProductImageUpload> entries = PendingProductImageUpload::decodeList(text, Timestamp());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).attempts, 3);
        QCOMPARE(entries.at(1).lastError, std::optional<QString>("Upload \"failed\""));
        QCOMPARE(PendingProductImageUpload::encodeList(entries), text);
    }

    void unreadableStoredValues_data()
    {
        // Three ways to be unreadable: JSON that is not a list, text that is not JSON, and a list
        // whose entry has a value of the wrong type.
        QTest::addColumn<QString>("stored");
        QTest::newRow("an object") << QString("{\"id\":\"1\"}");
        QTest::newRow("not JSON") << QString("[{");
        QTest::newRow("a number for a text") << QString("[{\"id\":1,\"storeId\":\"s\",\"imageBase64\":\"\"}]");
    }
    void unreadableStoredValues()
    {
        QFETCH(QString, stored);
        start(false);
        awaitTask(m_store->device().setString(PendingProductImageUploadService::storageKey, stored));
        // Such text counts as an empty queue and not as an error, and a run over it must end
        // quietly as well.
        QVERIFY(queue().entries().isEmpty());
        awaitTask(queue().processPendingUploads(false));
        QCOMPARE(queue().stats(), counts(0, 0, 0));
    }

    void missingFieldsTakeTheirDefaults()
    {
        // Passed in rather than read from a clock, so the defaults can be compared exactly.
        const Timestamp now = Timestamp::fromMicroseconds(1797304564000000);
        const QList<PendingProductImageUpload> entries = PendingProductImageUpload::decodeList(
            "[{\"id\":\"1\",\"storeId\":\"s\",\"imageBase64\":\"\",\"attempts\":null,\"lastAttemptAt\":\"yesterday\"}]", now);
        QCOMPARE(entries.first().attempts, 0);
        // "yesterday" cannot be read as a time and createdAt is absent, and both become now. The
        // null attempts become 0, and an entry without a productId is a draft.
        QCOMPARE(entries.first().lastAttemptAt, now);
        QCOMPARE(entries.first().createdAt, now);
        QVERIFY(entries.first().isDraft());
    }

    void demoRefusesAndRunsNothing()
    {
        start();
        // Begun after start(), so the service that must refuse is one already running normally.
        m_store->context().database().beginDemo();
        QCOMPARE(failureText(queue().createDraft(photoBytes(150, 150), "store1")),
                 QStringLiteral("Pending image upload drafts is unavailable in the local demo. No external request was sent."));
        awaitTask(queue().processPendingUploads(true));
        // Ended before the test is over, so that cleanup() settles the queue in the ordinary mode.
        m_store->context().database().endDemo();
        QVERIFY(m_storage.uploads.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPendingProductImageQueue)
#include "tst_pending_product_image_queue.moc"
