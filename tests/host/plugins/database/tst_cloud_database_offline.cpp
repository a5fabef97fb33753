#include "cloud_database.h"
#include "network_store_link.h"
#include "queued_write_codec.h"

#include "store/cloud_document_store.h"
#include "store/document_codec.h"
#include "store/document_store_thread.h"
#include "store/sqlite_connection.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/data/db/database_sync_events.h"
#include "core/data/db/values.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/rooted_link.h"
#include "support/served_store_fixture.h"
#include "support/task_probe.h"
#include "support/test_link.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The store of record, the test link to it and the client with its cache. With
// OFFLINE_SUITE_LINK=network in the environment, the store is served by a local cloud of its
// own and the test link wraps the network link to it, signed in as the owner of the tree the
// suite's paths are put under; else the store is in this program, as in CloudTestSetup.
struct OfflineSetup
{
    OfflineSetup(Clock& clock, const QString& folder)
    {
        if (qgetenv("OFFLINE_SUITE_LINK") != "network") {
            storeFile = folder + QStringLiteral("/store.sqlite");
            store = std::make_shared<CloudDocumentStore>(storeFile, clock);
            link = std::make_shared<TestLink>(store, clock);
            database = CloudDatabase::open(folder + QStringLiteral("/cache.sqlite"), link, clock);
            return;
        }
        root = QStringLiteral("users/offline/");
        served = std::make_unique<ServedStoreFixture>(clock);
        storeFile = served->cloud().folder() + QStringLiteral("/store.sqlite");
        const QString token = served->idTokenFor(QStringLiteral("offline"), QStringLiteral("offline@quelmo.test"));
        // The store as the other tills and the handlers change it, in the same tree.
        store = std::make_shared<RootedLink>(std::shared_ptr<RemoteStore>(served->cloud().store()), root.chopped(1));
        auto network = std::make_shared<NetworkStoreLink>(
            served->origin(), served->http(), [token]() -> QCoro::Task<std::optional<QString>> { co_return token; },
            clock);
        link = std::make_shared<TestLink>(std::make_shared<RootedLink>(network, root.chopped(1)), clock);
        database = CloudDatabase::open(folder + QStringLiteral("/cache.sqlite"), link, clock);
    }
    ~OfflineSetup()
    {
        // The client and its links go before the cloud they reach.
        database.reset();
        link.reset();
        store.reset();
    }

    std::unique_ptr<ServedStoreFixture> served;
    QString storeFile;   // the store of record's file, paths as the store names them
    QString root;        // what the store's paths start with: empty, or the owner's tree and a slash
    std::shared_ptr<RemoteStore> store;
    std::shared_ptr<TestLink> link;
    std::shared_ptr<CloudDatabase> database;
};

}  // namespace

// The client with the link cut, slow or losing acknowledgements; its queue across a restart;
// its cache file.
class CloudDatabaseOfflineTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offlineWritesShowAtOnceAndDrainOnce();
    void readSourcesOffline_data();
    void readSourcesOffline();
    void transactionFailsOffline();
    void transactionWhoseAnswerIsLostIsNoRefusal();
    void lostAcknowledgementAppliesIncrementOnce();
    void streamEmitsPendingThenAcknowledged();
    void rejectionRestoresTheStoresVersion();
    void slowLinkKeepsWritesPending();
    void queueSurvivesReopen();
    void aClientLetGoWhileTheStoreHasItsWriteCloses();
    void aClientLetGoWhenItsWriteIsAcknowledgedCloses();
    void unreadableCacheIsSetAside();
    void evictsOnlyAcknowledgedDocuments();
    void failedEvictionKeepsTheWriteDone();
    void aReadKeepsItsDocumentFromEviction_data();
    void aReadKeepsItsDocumentFromEviction();
    void malformedStoredDocumentFailsOnlyItsRead();
    void changeWhileSendingThenAcknowledgement();
    void deleteWhileSendingThenRejection();
    void slowLinkCarriesSeveralWritesAtOnce();
    void lostAcknowledgementAmongWritesInFlight();
    void earlierCacheLayoutKeepsItsQueue();
    void rejectionRebuildsOverALaterWholeSet();
    void acknowledgedVersionsGoIntoTheirRows_data();
    void acknowledgedVersionsGoIntoTheirRows();
    void queuedSetKeepsItsDocumentInItsRow_data();
    void queuedSetKeepsItsDocumentInItsRow();
    void queuedSetWhoseRowIsGoneIsRejected();
    void aLaterBatchTakesSeveralRowsOfOneWrite();
    void aQueryReadBeforeAWriteLandedKeepsItsDocument();
    void theFileKeepsItsTotalsAcrossAcknowledgements();
    void aChangeShownToItsListenIsKeptInTheCache_data();
    void aChangeShownToItsListenIsKeptInTheCache();

private:
    // Lets the client find the link again and drain its queue.
    void reconnect();
    // The program stops; the next start opens the same cache.
    void reopen();
    // Lets the client go as soon as `write` is done, as a screen closing on its save would.
    QCoro::Task<> letGoAfter(QCoro::Task<> write);
    QString cachePath() const { return m_folder->path() + "/cache.sqlite"; }
    std::optional<StoredDocument> stored(const QString& path);
    // The cached rows of `collection` other than `except` whose store's version and last
    // queued write are as given, as the cache file holds them.
    qint64 cachedRows(const QString& collection, const QString& except, qint64 version, qint64 writtenBy);
    // The store's version and the last queued write of a cached row, as the file holds them.
    std::pair<qint64, qint64> cachedRow(const QString& path);
    // For each queued write in the file, in order, whether its operations are kept without
    // their documents.
    QList<QList<bool>> queuedWithoutDocuments();

    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564123456)};
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<OfflineSetup> m_setup;
    Database m_db;
};

void CloudDatabaseOfflineTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_setup = std::make_unique<OfflineSetup>(m_clock, m_folder->path());
    m_db = Database(m_setup->database);
}

void CloudDatabaseOfflineTest::cleanup()
{
    m_db = Database();
    m_setup.reset();
    m_folder.reset();
}

void CloudDatabaseOfflineTest::reconnect()
{
    m_setup->link->restore();
    // The longest wait between two tries.
    m_clock.advance(60s);
    QVERIFY(QTest::qWaitFor([this] { return m_setup->database->pendingWriteCount() == 0; }, 5000));
}

void CloudDatabaseOfflineTest::reopen()
{
    m_db = Database();
    m_setup->database.reset();
    m_setup->database = CloudDatabase::open(cachePath(), m_setup->link, m_clock);
    m_db = Database(m_setup->database);
}

std::optional<StoredDocument> CloudDatabaseOfflineTest::stored(const QString& path)
{
    return awaitTask(m_setup->store->getDocument(path));
}

qint64 CloudDatabaseOfflineTest::cachedRows(const QString& collection, const QString& except, qint64 version,
                                           qint64 writtenBy)
{
    SqliteConnection cache(cachePath());
    const auto select = cache.prepare("SELECT count(*) FROM documents WHERE collection = ?1 AND path <> ?2"
                                      " AND remote_version = ?3 AND written_by = ?4");
    select->bind(1, collection).bind(2, except).bind(3, version).bind(4, writtenBy);
    const qint64 count = select->step() ? select->integer(0) : -1;
    select->reset();
    return count;
}

std::pair<qint64, qint64> CloudDatabaseOfflineTest::cachedRow(const QString& path)
{
    SqliteConnection cache(cachePath());
    const auto select = cache.prepare("SELECT remote_version, written_by FROM documents WHERE path = ?1");
    select->bind(1, path);
    std::pair<qint64, qint64> found{0, 0};
    if (select->step())
        found = {select->integer(0), select->integer(1)};
    select->reset();
    return found;
}

QList<QList<bool>> CloudDatabaseOfflineTest::queuedWithoutDocuments()
{
    SqliteConnection cache(cachePath());
    const auto select = cache.prepare("SELECT operations FROM queue ORDER BY sequence");
    QList<QList<bool>> found;
    while (select->step()) {
        QList<bool> referenced;
        QueuedWriteCodec::decode(select->blob(0), referenced);
        found.append(referenced);
    }
    select->reset();
    return found;
}

void CloudDatabaseOfflineTest::offlineWritesShowAtOnceAndDrainOnce()
{
    // Seeded by the store: a client moves a balance only with its ledger entry.
    awaitTask(m_setup->store->commit(CommitRequest{"seed", {WriteOperation::set("customers/c1", {{"balance", 10}}, {})}, {}}));
    awaitTask(m_db.doc("customers/c1").get());
    m_setup->link->cut();

    TaskProbe<void> bill(m_db.doc("bills/b1").set({{"total", 250}, {"createdAt", AppFieldValue::serverTimestamp(m_db)}}));
    WriteBatch credit = m_db.batch();
    credit.update(m_db.doc("customers/c1"), {{"balance", AppFieldValue::increment(m_db, 5)}});
    credit.set(m_db.doc("transactions/t1"), {{"customerId", "c1"}, {"type", "purchase"}, {"amount", 5}});
    TaskProbe<void> batch(credit.commit());
    QTest::qWait(0);

    const DocumentSnapshot local = awaitTask(m_db.doc("bills/b1").get(Source::Cache));
    QVERIFY(local.exists());
    QVERIFY(local.metadata().hasPendingWrites);
    QVERIFY(local.metadata().isFromCache);
    QVERIFY(local.data()->contains("createdAt"));
    QVERIFY(Values::isNull(local.get("createdAt")));   // until the store sets it
    QCOMPARE(Values::toText(awaitTask(m_db.doc("customers/c1").get()).get("balance")), QString("15"));
    QCOMPARE(awaitTask(m_db.collection("transactions").get()).size(), 1);
    QVERIFY(!bill.isDone());
    QVERIFY(!batch.isDone());
    QCOMPARE(m_setup->database->pendingWriteCount(), 2);
    QVERIFY(!stored("bills/b1"));

    reconnect();
    QVERIFY(bill.hasValue());
    QVERIFY(batch.hasValue());
    QCOMPARE(Values::toText(stored("customers/c1")->data.value("balance")), QString("15"));
    QCOMPARE(stored("bills/b1")->data.value("createdAt").value<Timestamp>(), m_clock.now());
    const DocumentSnapshot acknowledged = awaitTask(m_db.doc("bills/b1").get(Source::Cache));
    QVERIFY(!acknowledged.metadata().hasPendingWrites);
    QCOMPARE(acknowledged.get("createdAt").value<Timestamp>(), m_clock.now());

    // The entry's acknowledgement left its row as written; after a restart it reads the same.
    reopen();
    const DocumentSnapshot entry = awaitTask(m_db.doc("transactions/t1").get(Source::Cache));
    QVERIFY(!entry.metadata().hasPendingWrites);
    QCOMPARE(entry.get("amount").toInt(), 5);
    QCOMPARE(m_setup->database->pendingWriteCount(), 0);
}

void CloudDatabaseOfflineTest::readSourcesOffline_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<bool>("fromCache");
    QTest::newRow("default falls back to the cache") << int(Source::Default) << true << true;
    QTest::newRow("server fails") << int(Source::Server) << false << false;
    QTest::newRow("cache") << int(Source::Cache) << true << true;
}

void CloudDatabaseOfflineTest::readSourcesOffline()
{
    QFETCH(int, source);
    QFETCH(bool, succeeds);
    QFETCH(bool, fromCache);
    awaitTask(m_db.doc("bills/b1").set({{"total", 1}}));
    awaitTask(m_db.doc("bills/b2").set({{"total", 2}}));
    m_setup->link->cut();
    const Source from = Source(source);

    const auto documentError = errorOf([&] { return m_db.doc("bills/b1").get(from); });
    const auto queryError = errorOf([&] { return m_db.collection("bills").get(from); });
    const auto countError = errorOf([&] { return m_db.collection("bills").count().get(from); });
    if (!succeeds) {
        for (const auto& error : {documentError, queryError, countError}) {
            QVERIFY(error);
            QCOMPARE(error->kind(), DatabaseError::Kind::Unavailable);
            QVERIFY2(error->message().startsWith("The cloud database cannot be reached: "), qPrintable(error->message()));
        }
        return;
    }
    QVERIFY(!documentError && !queryError && !countError);
    const DocumentSnapshot document = awaitTask(m_db.doc("bills/b1").get(from));
    QCOMPARE(document.metadata().isFromCache, fromCache);
    QCOMPARE(Values::toText(document.get("total")), QString("1"));
    const QuerySnapshot query = awaitTask(m_db.collection("bills").get(from));
    QCOMPARE(query.size(), 2);
    QCOMPARE(query.metadata().isFromCache, fromCache);
    QCOMPARE(awaitTask(m_db.collection("bills").count().get(from)).count, qint64(2));

    // A document the cache has never seen is not reported as missing.
    const auto unknown = errorOf([&] { return m_db.doc("bills/never").get(from); });
    QVERIFY(unknown);
    QCOMPARE(unknown->message(), QString("The document is not in the device's cache: bills/never"));
}

void CloudDatabaseOfflineTest::transactionFailsOffline()
{
    const DocumentReference counter = m_db.doc("counters/billing");
    awaitTask(counter.set({{"billNumber", 1000}}));
    m_setup->link->cut();
    const auto error = errorOf([&] {
        return m_db.runTransaction([counter](Transaction& transaction) -> QCoro::Task<> {
            const DocumentSnapshot snapshot = co_await transaction.get(counter);
            transaction.set(counter, {{"billNumber", snapshot.get("billNumber").toLongLong() + 1}});
        });
    });
    QVERIFY(error);
    QCOMPARE(error->kind(), DatabaseError::Kind::Unavailable);
    QCOMPARE(error->message(),
             QString("The cloud database cannot be reached: transactions need a connection to the store of record."));
    m_setup->link->restore();
    QCOMPARE(Values::toText(stored("counters/billing")->data.value("billNumber")), QString("1000"));
}

void CloudDatabaseOfflineTest::transactionWhoseAnswerIsLostIsNoRefusal()
{
    const DocumentReference counter = m_db.doc("counters/billing");
    awaitTask(counter.set({{"billNumber", 1000}}));
    m_setup->link->dropAcknowledgements(1);
    const auto error = errorOf([&] {
        return m_db.runTransaction([counter](Transaction& transaction) -> QCoro::Task<> {
            const DocumentSnapshot snapshot = co_await transaction.get(counter);
            transaction.set(counter, {{"billNumber", snapshot.get("billNumber").toLongLong() + 1}});
        });
    });
    QVERIFY(error);
    // The store applied it; only a refusal before sending reads Unavailable.
    QCOMPARE(error->kind(), DatabaseError::Kind::DeadlineExceeded);
    QCOMPARE(error->message(), QString("The cloud database cannot be reached: the transaction was sent and its "
                                       "outcome is unknown."));
    QCOMPARE(Values::toText(stored("counters/billing")->data.value("billNumber")), QString("1001"));
}

void CloudDatabaseOfflineTest::lostAcknowledgementAppliesIncrementOnce()
{
    const DocumentReference counter = m_db.doc("counters/visits");
    awaitTask(counter.set({{"n", 0}}));
    m_setup->link->dropAcknowledgements(1);
    TaskProbe<void> first(counter.update({{"n", AppFieldValue::increment(m_db, 1)}}));
    TaskProbe<void> second(counter.update({{"n", AppFieldValue::increment(m_db, 10)}}));
    // The store has the first write (over a network, once it arrives); its answer was lost, so
    // the client still holds it and takes the link for cut.
    QVERIFY(QTest::qWaitFor([&] {
        return m_setup->link->commitsDelivered() == 2 && !m_setup->database->isOnline() &&
               Values::toText(stored("counters/visits")->data.value("n")) == "1";
    }, 5000));
    QTest::qWait(0);
    QVERIFY(!first.isDone());
    QCOMPARE(Values::toText(awaitTask(counter.get(Source::Cache)).get("n")), QString("11"));

    reconnect();
    QVERIFY(first.hasValue());
    QVERIFY(second.hasValue());
    QCOMPARE(Values::toText(stored("counters/visits")->data.value("n")), QString("11"));
    QCOMPARE(m_setup->link->commitsDelivered(), 4);   // the set, the lost one, its repeat, the second
    const DocumentSnapshot cached = awaitTask(counter.get(Source::Cache));
    QCOMPARE(Values::toText(cached.get("n")), QString("11"));
    QVERIFY(!cached.metadata().hasPendingWrites);
}

void CloudDatabaseOfflineTest::streamEmitsPendingThenAcknowledged()
{
    const DocumentReference watched = m_db.doc("orders/o1");
    SnapshotRecorder<DocumentSnapshot> document(watched.snapshots(true));
    SnapshotRecorder<QuerySnapshot> quiet(m_db.collection("orders").snapshots());
    QVERIFY(document.waitForValues(1));
    QVERIFY(quiet.waitForValues(1));
    m_setup->link->cut();

    TaskProbe<void> write(watched.set({{"status", "open"}}));
    QVERIFY(document.waitForValues(2));
    const DocumentSnapshot pending = document.values().last();
    QVERIFY(pending.metadata().hasPendingWrites);
    QCOMPARE(pending.get("status").toString(), QString("open"));
    QVERIFY(quiet.waitForValues(2));
    QVERIFY(quiet.values().last().metadata().hasPendingWrites);

    reconnect();
    QVERIFY(QTest::qWaitFor(
        [&] {
            const DocumentSnapshot& last = document.values().last();
            return !last.metadata().hasPendingWrites && !last.metadata().isFromCache;
        },
        5000));
    QCOMPARE(document.values().last().get("status").toString(), QString("open"));
    // Without metadata changes, the acknowledgement alone does not emit.
    settleEvents(m_db);
    QCOMPARE(quiet.values().size(), 2);
    QVERIFY(document.errors().isEmpty());
}

void CloudDatabaseOfflineTest::rejectionRestoresTheStoresVersion()
{
    QSignalSpy rejected(m_db.syncEvents(), &DatabaseSyncEvents::writeRejected);
    const DocumentReference customer = m_db.doc("customers/c1");
    awaitTask(customer.set({{"name", "Asha"}}));
    m_setup->link->cut();
    // Another till deletes the customer while this one is offline.
    awaitTask(m_setup->store->commit(CommitRequest{"other-till", {WriteOperation::remove("customers/c1")}, {}}));

    TaskProbe<void> update(customer.update({{"name", "Asha K"}}));
    QTest::qWait(0);
    QCOMPARE(awaitTask(customer.get(Source::Cache)).get("name").toString(), QString("Asha K"));

    reconnect();
    QVERIFY(update.isDone());
    QVERIFY(update.failedWith<DatabaseError>());
    QCOMPARE(update.errorText(), QString("No document to update: customers/c1"));
    QCOMPARE(rejected.size(), 1);
    const WriteRejection rejection = rejected.at(0).at(0).value<WriteRejection>();
    QCOMPARE(rejection.paths, QStringList{"customers/c1"});
    QCOMPARE(rejection.kind, DatabaseError::Kind::NotFound);
    QCOMPARE(rejection.message, QString("No document to update: customers/c1"));
    const DocumentSnapshot restored = awaitTask(customer.get(Source::Cache));
    QVERIFY(!restored.exists());
    QVERIFY(!restored.metadata().hasPendingWrites);
}

void CloudDatabaseOfflineTest::slowLinkKeepsWritesPending()
{
    m_setup->link->setDelay(2s);
    TaskProbe<void> write(m_db.doc("bills/b1").set({{"total", 1}}));
    QTest::qWait(0);
    QVERIFY(awaitTask(m_db.doc("bills/b1").get(Source::Cache)).metadata().hasPendingWrites);
    TaskProbe<void> drained(m_db.waitForPendingWrites());
    m_clock.advance(1s);
    QTest::qWait(0);
    QVERIFY(!write.isDone());
    QVERIFY(!drained.isDone());
    m_clock.advance(1s);
    QVERIFY(QTest::qWaitFor([&] { return write.isDone(); }, 5000));
    QVERIFY(write.hasValue());
    QVERIFY(drained.hasValue());
    QVERIFY(m_setup->database->isOnline());
}

// What awaits a queued write, or the queue's drain, fails as unavailable when the client closes;
// the writes stay queued and go after the next start.
void CloudDatabaseOfflineTest::queueSurvivesReopen()
{
    m_setup->link->cut();
    std::vector<TaskProbe<void>> writes;
    for (int i = 0; i < 3; ++i)
        writes.emplace_back(m_db.doc(QStringLiteral("bills/b%1").arg(i)).set({{"n", i}}));
    writes.emplace_back(m_db.doc("counters/c").set({{"n", AppFieldValue::increment(m_db, 2)}}, SetOptions::merged()));
    TaskProbe<void> drained(m_db.waitForPendingWrites());
    QTest::qWait(0);
    QCOMPARE(m_setup->database->pendingWriteCount(), 4);

    m_setup->link->restore();
    reopen();
    writes.push_back(std::move(drained));
    for (const TaskProbe<void>& waiter : writes) {
        QVERIFY(waiter.isDone());
        QVERIFY(waiter.failedWith<DatabaseError>());
        try {
            std::rethrow_exception(waiter.error());
        } catch (const DatabaseError& error) {
            QCOMPARE(error.kind(), DatabaseError::Kind::Unavailable);
        }
    }
    QCOMPARE(m_setup->database->pendingWriteCount(), 4);
    QVERIFY(awaitTask(m_db.doc("bills/b2").get(Source::Cache)).metadata().hasPendingWrites);
    awaitTask(m_db.waitForPendingWrites());
    QCOMPARE(m_setup->database->pendingWriteCount(), 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(stored(QStringLiteral("bills/b%1").arg(i))->data.value("n").toInt(), i);
    QCOMPARE(Values::toText(stored("counters/c")->data.value("n")), QString("2"));
    QCOMPARE(m_setup->link->commitsDelivered(), 4);
}

// The client's sending of a write does not keep it: let go while the store has the write, it
// closes at once, what awaits the write fails as unavailable, and the write goes once after the
// next start.
void CloudDatabaseOfflineTest::aClientLetGoWhileTheStoreHasItsWriteCloses()
{
    m_setup->link->setCommitDelay(2s);
    TaskProbe<void> write(m_db.doc("bills/b1").set({{"total", 1}}));
    QTest::qWait(0);
    QVERIFY(!write.isDone());
    const std::weak_ptr<CloudDatabase> client = m_setup->database;
    m_db = Database();
    m_setup->database.reset();
    QVERIFY(client.expired());
    QVERIFY(write.failedWith<DatabaseError>());
    m_clock.advance(2s);
    QTest::qWait(0);

    m_setup->link->setCommitDelay(0s);
    reopen();
    awaitTask(m_db.waitForPendingWrites());
    QCOMPARE(stored("bills/b1")->data.value("total").toInt(), 1);
    QCOMPARE(m_setup->database->pendingWriteCount(), 0);
}

QCoro::Task<> CloudDatabaseOfflineTest::letGoAfter(QCoro::Task<> write)
{
    co_await std::move(write);
    m_db = Database();
    m_setup->database.reset();
}

// Let go by what awaited an acknowledged write, the client closes once its sending is done with
// it; the write queued behind fails as unavailable and goes after the next start.
void CloudDatabaseOfflineTest::aClientLetGoWhenItsWriteIsAcknowledgedCloses()
{
    m_setup->link->setCommitDelay(1s);
    const std::weak_ptr<CloudDatabase> client = m_setup->database;
    TaskProbe<void> first(letGoAfter(m_db.doc("bills/b1").set({{"total", 1}})));
    TaskProbe<void> second(m_db.doc("bills/b1").set({{"total", 2}}));
    QTest::qWait(0);
    m_clock.advance(1s);
    QVERIFY(QTest::qWaitFor([&] { return first.isDone(); }, 5000));
    QVERIFY(client.expired());
    QVERIFY(second.failedWith<DatabaseError>());

    m_setup->link->setCommitDelay(0s);
    reopen();
    awaitTask(m_db.waitForPendingWrites());
    QCOMPARE(stored("bills/b1")->data.value("total").toInt(), 2);
    QCOMPARE(m_setup->database->pendingWriteCount(), 0);
}

void CloudDatabaseOfflineTest::unreadableCacheIsSetAside()
{
    m_db = Database();
    m_setup->database.reset();
    QFile file(cachePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QFile::remove(cachePath() + "-wal");
    QFile::remove(cachePath() + "-shm");

    m_setup->database = CloudDatabase::open(cachePath(), m_setup->link, m_clock);
    m_db = Database(m_setup->database);
    QSignalSpy setAside(m_db.syncEvents(), &DatabaseSyncEvents::cacheSetAside);
    QVERIFY(setAside.wait(1000));
    const QString asidePath = setAside.at(0).at(0).toString();
    QVERIFY(asidePath.startsWith(cachePath() + ".unreadable-"));
    QFile aside(asidePath);
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), QByteArray(4096, 'x'));

    awaitTask(m_db.doc("bills/b1").set({{"total", 3}}));
    QCOMPARE(awaitTask(m_db.doc("bills/b1").get(Source::Cache)).get("total").toInt(), 3);
}

void CloudDatabaseOfflineTest::evictsOnlyAcknowledgedDocuments()
{
    m_db.setSettings({true, 1024 * 1024});
    const QString filler(20000, QLatin1Char('x'));   // about 40 KB a document, twice in the cache
    for (int i = 0; i < 30; ++i)
        awaitTask(m_db.doc(QStringLiteral("old/d%1").arg(i)).set({{"text", filler}}));
    m_setup->link->cut();
    for (int i = 0; i < 30; ++i)
        m_db.doc(QStringLiteral("queued/d%1").arg(i)).set({{"text", filler}});
    QTest::qWait(0);

    // Every queued document stays, whatever the limit; the oldest acknowledged ones went first.
    for (int i = 0; i < 30; ++i)
        QVERIFY(awaitTask(m_db.doc(QStringLiteral("queued/d%1").arg(i)).get(Source::Cache)).exists());
    const auto evicted = errorOf([&] { return m_db.doc("old/d0").get(Source::Cache); });
    QVERIFY(evicted);
    QCOMPARE(evicted->message(), QString("The document is not in the device's cache: old/d0"));
    QVERIFY(awaitTask(m_db.doc("old/d29").get(Source::Cache)).exists());
    reconnect();
    QVERIFY(stored("queued/d29"));
}

void CloudDatabaseOfflineTest::failedEvictionKeepsTheWriteDone()
{
    m_db.setSettings({true, 1024 * 1024});
    {
        SqliteConnection cache(cachePath());
        cache.prepare("CREATE TRIGGER refuse_eviction BEFORE DELETE ON documents"
                      " BEGIN SELECT RAISE(ABORT, 'eviction refused'); END")->run();
    }
    // Past the limit every commit tries to evict and fails; the writes themselves are in.
    const QString filler(20000, QLatin1Char('x'));   // about 20 KB a document
    for (int i = 0; i < 60; ++i)
        awaitTask(m_db.doc(QStringLiteral("old/d%1").arg(i)).set({{"text", filler}}));
    QCOMPARE(m_setup->database->pendingWriteCount(), 0);
    QVERIFY(stored("old/d59"));
    QVERIFY(awaitTask(m_db.doc("old/d0").get(Source::Cache)).exists());

    // Once it can, the next commit evicts, the least recently used first.
    {
        SqliteConnection cache(cachePath());
        cache.prepare("DROP TRIGGER refuse_eviction")->run();
    }
    awaitTask(m_db.doc("old/d60").set({{"text", filler}}));
    QVERIFY(errorOf([&] { return m_db.doc("old/d1").get(Source::Cache); }));
    reopen();
    QCOMPARE(m_setup->database->pendingWriteCount(), 0);
    QVERIFY(awaitTask(m_db.doc("old/d60").get(Source::Cache)).exists());
}

void CloudDatabaseOfflineTest::aReadKeepsItsDocumentFromEviction_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("newestInFile");
    // A read's use waits in memory, goes into its row once the cache is idle, and at the latest
    // when the cache closes; eviction counts it as newest all along.
    QTest::newRow("use in memory") << "nothing" << "old/d19";
    QTest::newRow("use written when idle") << "idle" << "old/d0";
    QTest::newRow("use written on closing") << "reopen" << "old/d0";
}

void CloudDatabaseOfflineTest::aReadKeepsItsDocumentFromEviction()
{
    QFETCH(QString, after);
    QFETCH(QString, newestInFile);
    m_db.setSettings({true, 1024 * 1024});
    const QString filler(20000, QLatin1Char('x'));   // about 20 KB a document
    for (int i = 0; i < 20; ++i)
        awaitTask(m_db.doc(QStringLiteral("old/d%1").arg(i)).set({{"text", filler}}));
    QVERIFY(awaitTask(m_db.doc("old/d0").get()).exists());
    if (after == QLatin1String("idle"))
        m_clock.advance(2s);
    if (after == QLatin1String("reopen")) {
        reopen();
        m_db.setSettings({true, 1024 * 1024});
    }
    {
        SqliteConnection cache(cachePath());
        const auto newest = cache.prepare("SELECT path FROM documents ORDER BY access DESC LIMIT 1");
        QVERIFY(newest->step());
        QCOMPARE(newest->text(0), newestInFile);
        newest->reset();
    }

    for (int i = 0; i < 40; ++i)
        awaitTask(m_db.doc(QStringLiteral("new/d%1").arg(i)).set({{"text", filler}}));
    QVERIFY(awaitTask(m_db.doc("old/d0").get(Source::Cache)).exists());
    QVERIFY(errorOf([&] { return m_db.doc("old/d1").get(Source::Cache); }));
}

void CloudDatabaseOfflineTest::malformedStoredDocumentFailsOnlyItsRead()
{
    awaitTask(m_db.doc("bills/good").set({{"total", 1}}));
    awaitTask(m_db.doc("bills/bad").set({{"total", 2}}));
    SqliteConnection store(m_setup->storeFile);
    store.prepare("UPDATE documents SET data = x'ff00' WHERE path = ?1")->bind(1, m_setup->root + "bills/bad").run();

    const auto error = errorOf([&] { return m_db.doc("bills/bad").get(); });
    QVERIFY(error);
    QVERIFY2(error->message().startsWith("Stored document bills/bad is malformed: "), qPrintable(error->message()));
    QVERIFY(errorOf([&] { return m_db.collection("bills").get(); }));
    QCOMPARE(awaitTask(m_db.doc("bills/good").get()).get("total").toInt(), 1);
    QVERIFY(m_setup->database->isOnline());
    // The cache keeps the last good version for reads that ask it.
    QCOMPARE(awaitTask(m_db.doc("bills/bad").get(Source::Cache)).get("total").toInt(), 2);
}

void CloudDatabaseOfflineTest::changeWhileSendingThenAcknowledgement()
{
    awaitTask(m_db.doc("bills/b1").set({{"total", 1}}));
    m_setup->link->setDelay(2s);
    WriteBatch batch = m_db.batch();
    batch.set(m_db.doc("bills/b1"), {{"total", 2}, {"paidAt", AppFieldValue::serverTimestamp(m_db)}});
    batch.set(m_db.doc("bills/b2"), {{"total", 3}});
    TaskProbe<void> write(batch.commit());
    QTest::qWait(0);
    // Another till changes the bill while the batch travels; the batch lands after it.
    awaitTask(m_setup->store->commit(CommitRequest{"other-till", {WriteOperation::set("bills/b1", {{"total", 9}}, {})}, {}}));
    QTest::qWait(0);
    const DocumentSnapshot sending = awaitTask(m_db.doc("bills/b1").get(Source::Cache));
    QCOMPARE(sending.get("total").toInt(), 2);
    QVERIFY(sending.metadata().hasPendingWrites);

    m_clock.advance(2s);
    const Timestamp landed = m_clock.now();
    QVERIFY(QTest::qWaitFor([&] { return write.isDone(); }, 5000));
    QVERIFY(write.hasValue());
    // The cache holds the store's versions, also after a restart with the link down.
    m_setup->link->cut();
    reopen();
    const DocumentSnapshot bill = awaitTask(m_db.doc("bills/b1").get(Source::Cache));
    QCOMPARE(bill.get("total").toInt(), 2);
    QCOMPARE(bill.get("paidAt").value<Timestamp>(), landed);
    QVERIFY(!bill.metadata().hasPendingWrites);
    const DocumentSnapshot other = awaitTask(m_db.doc("bills/b2").get(Source::Cache));
    QCOMPARE(other.get("total").toInt(), 3);
    QVERIFY(!other.metadata().hasPendingWrites);
    QCOMPARE(stored("bills/b1")->data.value("total").toInt(), 2);
}

void CloudDatabaseOfflineTest::deleteWhileSendingThenRejection()
{
    const DocumentReference customer = m_db.doc("customers/c1");
    awaitTask(customer.set({{"name", "Asha"}}));
    m_setup->link->setDelay(2s);
    TaskProbe<void> update(customer.update({{"name", "Asha K"}}));
    QTest::qWait(0);
    // Another till deletes the customer while the update travels.
    awaitTask(m_setup->store->commit(CommitRequest{"other-till", {WriteOperation::remove("customers/c1")}, {}}));
    QTest::qWait(0);
    QCOMPARE(awaitTask(customer.get(Source::Cache)).get("name").toString(), QString("Asha K"));

    QVERIFY(QTest::qWaitFor(
        [&] {
            m_clock.advance(1s);
            return update.isDone();
        },
        5000));
    QCOMPARE(update.errorText(), QString("No document to update: customers/c1"));
    m_setup->link->cut();
    reopen();
    const DocumentSnapshot restored = awaitTask(customer.get(Source::Cache));
    QVERIFY(!restored.exists());
    QVERIFY(!restored.metadata().hasPendingWrites);
}

namespace {

// Notes `n` in `order` once the write's task has completed.
QCoro::Task<> noteDone(QCoro::Task<> write, int n, QList<int>* order)
{
    co_await std::move(write);
    order->append(n);
}

}  // namespace

void CloudDatabaseOfflineTest::slowLinkCarriesSeveralWritesAtOnce()
{
    m_setup->link->setDelay(2s);
    QList<int> order;
    noteDone(m_db.doc("bills/b1").set({{"total", 1}}), 1, &order);
    noteDone(m_db.doc("bills/b2").set({{"total", 2}}), 2, &order);
    noteDone(m_db.doc("bills/b3").set({{"total", 3}}), 3, &order);
    // Names a document of a write still unanswered: it goes once that one is answered.
    noteDone(m_db.doc("bills/b1").update({{"total", 4}}), 4, &order);
    QTest::qWait(0);
    m_clock.advance(2s);
    QVERIFY(QTest::qWaitFor([&] { return order.size() == 3; }, 5000));
    QCOMPARE(order, (QList<int>{1, 2, 3}));
    QCOMPARE(m_setup->link->commitsDelivered(), 3);
    QVERIFY(awaitTask(m_db.doc("bills/b1").get(Source::Cache)).metadata().hasPendingWrites);
    QVERIFY(!awaitTask(m_db.doc("bills/b2").get(Source::Cache)).metadata().hasPendingWrites);

    m_clock.advance(2s);
    QVERIFY(QTest::qWaitFor([&] { return order.size() == 4; }, 5000));
    QCOMPARE(m_setup->link->commitsDelivered(), 4);
    QCOMPARE(Values::toText(stored("bills/b1")->data.value("total")), QString("4"));
    const DocumentSnapshot b1 = awaitTask(m_db.doc("bills/b1").get(Source::Cache));
    QCOMPARE(Values::toText(b1.get("total")), QString("4"));
    QVERIFY(!b1.metadata().hasPendingWrites);
}

void CloudDatabaseOfflineTest::lostAcknowledgementAmongWritesInFlight()
{
    QSignalSpy acknowledged(m_db.syncEvents(), &DatabaseSyncEvents::writeAcknowledged);
    m_setup->link->dropAcknowledgements(1);
    QList<int> order;
    const QStringList counters{"counters/a", "counters/b", "counters/c"};
    for (int i = 0; i < counters.size(); ++i)
        noteDone(m_db.doc(counters.at(i)).set({{"n", AppFieldValue::increment(m_db, 1)}}, SetOptions::merged()), i,
                 &order);
    // The first answer is lost; the two behind it were applied already.
    QVERIFY(QTest::qWaitFor([this] { return !m_setup->database->isOnline(); }, 5000));
    QCOMPARE(m_setup->link->commitsDelivered(), 3);
    QVERIFY(order.isEmpty());

    reconnect();
    QCOMPARE(order, (QList<int>{0, 1, 2}));
    QCOMPARE(acknowledged.size(), 3);
    QCOMPARE(m_setup->link->commitsDelivered(), 6);   // each sent again, applied once
    for (const QString& path : counters) {
        QCOMPARE(Values::toText(stored(path)->data.value("n")), QString("1"));
        const DocumentSnapshot cached = awaitTask(m_db.doc(path).get(Source::Cache));
        QCOMPARE(Values::toText(cached.get("n")), QString("1"));
        QVERIFY(!cached.metadata().hasPendingWrites);
    }
}


void CloudDatabaseOfflineTest::earlierCacheLayoutKeepsItsQueue()
{
    m_db = Database();
    m_setup->database.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(cachePath() + suffix);
    {
        // The layout that counted each document's queued writes in its row.
        SqliteConnection old(cachePath());
        old.run("CREATE TABLE documents (path TEXT PRIMARY KEY, collection TEXT NOT NULL,"
                " collection_id TEXT NOT NULL, present INTEGER NOT NULL, local BLOB, remote_present INTEGER NOT NULL,"
                " remote BLOB, remote_version INTEGER NOT NULL, pending INTEGER NOT NULL, access INTEGER NOT NULL,"
                " size INTEGER NOT NULL)");
        old.run("CREATE INDEX documents_by_collection ON documents (collection)");
        old.run("CREATE INDEX documents_by_collection_id ON documents (collection_id)");
        old.run("CREATE INDEX documents_by_access ON documents (access) WHERE pending = 0");
        old.run("CREATE INDEX documents_pending ON documents (pending) WHERE pending > 0");
        old.run("CREATE TABLE queue (sequence INTEGER PRIMARY KEY AUTOINCREMENT, write_id TEXT NOT NULL UNIQUE,"
                " operations BLOB NOT NULL)");
        const QVariantMap queued{{"total", 7}};
        const auto queue = old.prepare("INSERT INTO queue (write_id, operations) VALUES ('old-write', ?1)");
        queue->bind(1, QueuedWriteCodec::encode({WriteOperation::set("bills/b1", queued, {})},
                                                {DocumentCodec::encodeWriteData(queued)}))
            .run();
        const auto row = old.prepare("INSERT INTO documents VALUES (?1, 'bills', 'bills', 1, ?2, ?3, ?4, ?5, ?6, ?7, 64)");
        // Queued; acknowledged; counted as queued by a write the queue no longer holds.
        row->bind(1, QStringLiteral("bills/b1")).bind(2, DocumentCodec::encode(queued)).bind(3, qint64(0)).bindNull(4);
        row->bind(5, qint64(-1)).bind(6, qint64(1)).bind(7, qint64(1)).run();
        row->bind(1, QStringLiteral("bills/b0")).bind(2, DocumentCodec::encode({{"total", 5}})).bind(3, qint64(0)).bindNull(4);
        row->bind(5, qint64(2)).bind(6, qint64(0)).bind(7, qint64(2)).run();
        row->bind(1, QStringLiteral("bills/b2")).bind(2, DocumentCodec::encode({{"total", 99}})).bind(3, qint64(1));
        row->bind(4, DocumentCodec::encode({{"total", 1}})).bind(5, qint64(3)).bind(6, qint64(1)).bind(7, qint64(3)).run();
    }

    m_setup->link->cut();
    m_setup->database = CloudDatabase::open(cachePath(), m_setup->link, m_clock);
    m_db = Database(m_setup->database);
    QCOMPARE(m_setup->database->pendingWriteCount(), 1);
    const DocumentSnapshot queued = awaitTask(m_db.doc("bills/b1").get(Source::Cache));
    QVERIFY(queued.metadata().hasPendingWrites);
    QCOMPARE(queued.get("total").toInt(), 7);
    const DocumentSnapshot acknowledged = awaitTask(m_db.doc("bills/b0").get(Source::Cache));
    QVERIFY(!acknowledged.metadata().hasPendingWrites);
    QCOMPARE(acknowledged.get("total").toInt(), 5);
    const DocumentSnapshot restored = awaitTask(m_db.doc("bills/b2").get(Source::Cache));
    QVERIFY(!restored.metadata().hasPendingWrites);
    QCOMPARE(restored.get("total").toInt(), 1);

    reconnect();
    QCOMPARE(stored("bills/b1")->data.value("total").toInt(), 7);
    QCOMPARE(m_setup->link->commitsDelivered(), 1);
    reopen();
    QCOMPARE(m_setup->database->pendingWriteCount(), 0);
    const DocumentSnapshot sent = awaitTask(m_db.doc("bills/b1").get(Source::Cache));
    QVERIFY(!sent.metadata().hasPendingWrites);
    QCOMPARE(sent.get("total").toInt(), 7);
    SqliteConnection migrated(cachePath());
    const auto columns = migrated.prepare("SELECT group_concat(name) FROM pragma_table_info('documents')");
    QVERIFY(columns->step());
    QVERIFY(columns->text(0).contains("written_by"));
    QVERIFY(!columns->text(0).contains("pending"));
    const auto indexes = migrated.prepare(
        "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'documents'"
        " AND sql IS NOT NULL ORDER BY name)");
    QVERIFY(indexes->step());
    QCOMPARE(indexes->text(0), QString("documents_by_parent,documents_by_use"));
}

void CloudDatabaseOfflineTest::rejectionRebuildsOverALaterWholeSet()
{
    const DocumentReference customer = m_db.doc("customers/c1");
    awaitTask(customer.set({{"name", "Asha"}}));
    m_setup->link->cut();
    awaitTask(m_setup->store->commit(CommitRequest{"other-till", {WriteOperation::remove("customers/c1")}, {}}));
    TaskProbe<void> update(customer.update({{"name", "Asha K"}}));
    // Queued as its encoded document only.
    TaskProbe<void> replace(customer.set({{"name", "Asha R"}, {"visits", 2}}));
    QTest::qWait(0);

    m_setup->link->setDelay(1s);
    m_setup->link->restore();
    m_clock.advance(60s);
    QVERIFY(QTest::qWaitFor(
        [&] {
            m_clock.advance(1s);
            return update.isDone();
        },
        5000));
    QVERIFY(update.failedWith<DatabaseError>());
    QVERIFY(!replace.isDone());
    // Over the store's version (gone), the set that remains queued.
    const DocumentSnapshot rebuilt = awaitTask(customer.get(Source::Cache));
    QVERIFY(rebuilt.metadata().hasPendingWrites);
    QCOMPARE(rebuilt.data(), std::optional<QVariantMap>(QVariantMap{{"name", "Asha R"}, {"visits", 2}}));

    QVERIFY(QTest::qWaitFor(
        [&] {
            m_clock.advance(1s);
            return replace.isDone();
        },
        5000));
    QVERIFY(replace.hasValue());
    QCOMPARE(stored("customers/c1")->data.value("name").toString(), QString("Asha R"));
    QVERIFY(!awaitTask(customer.get(Source::Cache)).metadata().hasPendingWrites);
}

void CloudDatabaseOfflineTest::acknowledgedVersionsGoIntoTheirRows_data()
{
    QTest::addColumn<int>("documents");
    QTest::addColumn<bool>("idle");
    // Acknowledged versions wait in memory while commits come, and go into their rows once the
    // cache has been idle for a second, 512 at a time.
    QTest::newRow("restart with the versions in memory") << 5 << false;
    QTest::newRow("restart after they went into the rows") << 5 << true;
    QTest::newRow("into the rows in several parts") << 1100 << true;
}

void CloudDatabaseOfflineTest::acknowledgedVersionsGoIntoTheirRows()
{
    QFETCH(int, documents);
    QFETCH(bool, idle);
    const DocumentReference table = m_db.doc("tables/t1");
    awaitTask(table.set({{"seats", 2}}));
    const qint64 tableVersion = stored("tables/t1")->version;

    // Each bill is acknowledged as this till wrote it; the table's next write waits behind them,
    // as it names one of them too.
    m_setup->link->setDelay(1s);
    WriteBatch bills = m_db.batch();
    for (int i = 0; i < documents; ++i)
        bills.set(m_db.doc(QStringLiteral("bills/b%1").arg(i)), {{"n", i}});
    TaskProbe<void> acknowledged(bills.commit());
    WriteBatch later = m_db.batch();
    later.update(table, {{"seats", 4}});
    later.update(m_db.doc("bills/b0"), {{"n", -1}});
    TaskProbe<void> queued(later.commit());
    QTest::qWait(0);
    m_clock.advance(1s);
    QVERIFY(QTest::qWaitFor([&] { return acknowledged.isDone(); }, 10000));
    QVERIFY(acknowledged.hasValue());
    QVERIFY(!queued.isDone());

    // Right after the acknowledgements the rows stay as written: unknown to the store before the
    // write, and naming it.
    const qint64 version = stored("bills/b1")->version;
    const std::pair<qint64, qint64> bill = cachedRow("bills/b1");
    QCOMPARE(bill.first, qint64(-1));
    QVERIFY(bill.second > 0);
    QCOMPARE(cachedRows("bills", "bills/b0", -1, bill.second), qint64(documents - 1));

    if (idle) {
        // With the link down nothing commits: after a quiet second they hold the store's version
        // and name no write. The table keeps its queued write and its own version.
        m_setup->link->cut();
        for (int second = 0; second < 5 && cachedRows("bills", "bills/b0", version, 0) != documents - 1; ++second)
            m_clock.advance(1s);
        QCOMPARE(cachedRows("bills", "bills/b0", version, 0), qint64(documents - 1));
        const std::pair<qint64, qint64> tableRow = cachedRow("tables/t1");
        QCOMPARE(tableRow.first, tableVersion);
        QVERIFY(tableRow.second > bill.second);
        QVERIFY(awaitTask(table.get(Source::Cache)).metadata().hasPendingWrites);
        m_setup->link->setDelay(0ms);
        reconnect();
    } else {
        m_clock.advance(1s);
    }
    QVERIFY(QTest::qWaitFor([&] { return queued.isDone(); }, 5000));
    QVERIFY(queued.hasValue());
    m_setup->link->setDelay(0ms);
    reopen();
    const DocumentSnapshot seated = awaitTask(table.get(Source::Cache));
    QCOMPARE(seated.get("seats").toInt(), 4);
    QVERIFY(!seated.metadata().hasPendingWrites);
    const DocumentReference lastBill = m_db.doc(QStringLiteral("bills/b%1").arg(documents - 1));
    const DocumentSnapshot last = awaitTask(lastBill.get(Source::Cache));
    QCOMPARE(last.get("n").toInt(), documents - 1);
    QVERIFY(!last.metadata().hasPendingWrites);

    // Another till's change, a later write acknowledged and one rejected all still land. The
    // change comes to a listen on the bill (a link across a network tells what is followed only).
    SnapshotRecorder<DocumentSnapshot> followed(m_db.doc("bills/b1").snapshots());
    QVERIFY(followed.waitForValues(1));
    awaitTask(m_setup->store->commit(
        CommitRequest{"other-till-change", {WriteOperation::set("bills/b1", {{"n", 100}}, {})}, {}}));
    QVERIFY(QTest::qWaitFor(
        [&] { return awaitTask(m_db.doc("bills/b1").get(Source::Cache)).get("n").toInt() == 100; }, 5000));
    awaitTask(m_db.doc("bills/b2").update({{"n", 22}}));
    const DocumentSnapshot updated = awaitTask(m_db.doc("bills/b2").get(Source::Cache));
    QCOMPARE(updated.get("n").toInt(), 22);
    QVERIFY(!updated.metadata().hasPendingWrites);
    QCOMPARE(stored("bills/b2")->data.value("n").toInt(), 22);
    m_setup->link->cut();
    awaitTask(m_setup->store->commit(CommitRequest{"other-till-delete", {WriteOperation::remove("bills/b3")}, {}}));
    TaskProbe<void> rejected(m_db.doc("bills/b3").update({{"n", 33}}));
    QTest::qWait(0);
    reconnect();
    QVERIFY(rejected.failedWith<DatabaseError>());
    QVERIFY(!awaitTask(m_db.doc("bills/b3").get(Source::Cache)).exists());

    reopen();
    QCOMPARE(awaitTask(m_db.doc("bills/b1").get(Source::Cache)).get("n").toInt(), 100);
    QCOMPARE(awaitTask(m_db.doc("bills/b2").get(Source::Cache)).get("n").toInt(), 22);
    QVERIFY(!awaitTask(m_db.doc("bills/b3").get(Source::Cache)).exists());
    QCOMPARE(awaitTask(m_db.doc("bills/b4").get(Source::Cache)).get("n").toInt(), 4);
}

void CloudDatabaseOfflineTest::queuedSetKeepsItsDocumentInItsRow_data()
{
    QTest::addColumn<QString>("later");
    QTest::addColumn<bool>("restartBetween");
    QTest::addColumn<QVariantMap>("expected");   // empty: deleted
    const QVariantMap first{{"n", 1}, {"a", 1}};
    // A later write of the same document copies the first one's document into the queue.
    QTest::newRow("alone") << "" << false << first;
    QTest::newRow("then an update") << "update" << false << QVariantMap{{"n", 2}, {"a", 1}};
    QTest::newRow("then an update after a restart") << "update" << true << QVariantMap{{"n", 2}, {"a", 1}};
    QTest::newRow("then a set") << "set" << false << QVariantMap{{"m", 3}};
    QTest::newRow("then a set after a restart") << "set" << true << QVariantMap{{"m", 3}};
    QTest::newRow("then a delete") << "delete" << false << QVariantMap();
}

void CloudDatabaseOfflineTest::queuedSetKeepsItsDocumentInItsRow()
{
    QFETCH(QString, later);
    QFETCH(bool, restartBetween);
    QFETCH(QVariantMap, expected);
    const std::optional<QVariantMap> wanted = expected.isEmpty() ? std::nullopt : std::optional<QVariantMap>(expected);
    m_setup->link->cut();
    {
        // The first write of each document names its row; the counter's is kept with its data.
        // The batch goes before the restart: it holds its database.
        WriteBatch first = m_db.batch();
        first.set(m_db.doc("bills/b1"), {{"n", 1}, {"a", 1}});
        first.set(m_db.doc("counters/c"), {{"n", AppFieldValue::increment(m_db, 1)}}, SetOptions::merged());
        first.commit();
    }
    QTest::qWait(0);
    QCOMPARE(queuedWithoutDocuments(), QList<QList<bool>>({{true, false}}));
    if (restartBetween)
        reopen();
    if (later == "update")
        m_db.doc("bills/b1").update({{"n", 2}});
    else if (later == "set")
        m_db.doc("bills/b1").set({{"m", 3}});
    else if (later == "delete")
        m_db.doc("bills/b1").remove();
    QTest::qWait(0);
    if (later == "set")
        QCOMPARE(queuedWithoutDocuments(), QList<QList<bool>>({{false, false}, {true}}));
    else if (!later.isEmpty())
        QCOMPARE(queuedWithoutDocuments(), QList<QList<bool>>({{false, false}, {false}}));

    reopen();
    QSignalSpy rejected(m_db.syncEvents(), &DatabaseSyncEvents::writeRejected);
    QCOMPARE(m_setup->database->pendingWriteCount(), later.isEmpty() ? 1 : 2);
    QCOMPARE(awaitTask(m_db.doc("bills/b1").get(Source::Cache)).data(), wanted);
    reconnect();
    QCOMPARE(rejected.size(), 0);
    QCOMPARE(m_setup->link->commitsDelivered(), later.isEmpty() ? 1 : 2);
    const std::optional<StoredDocument> sent = stored("bills/b1");
    QCOMPARE(sent ? std::optional<QVariantMap>(sent->data) : std::nullopt, wanted);
    QCOMPARE(Values::toText(stored("counters/c")->data.value("n")), QString("1"));
    QCOMPARE(awaitTask(m_db.doc("bills/b1").get(Source::Cache)).data(), wanted);
}

void CloudDatabaseOfflineTest::aLaterBatchTakesSeveralRowsOfOneWrite()
{
    m_setup->link->cut();
    {
        WriteBatch first = m_db.batch();
        first.set(m_db.doc("bills/b1"), {{"n", 1}});
        first.set(m_db.doc("bills/b2"), {{"n", 2}});
        first.set(m_db.doc("bills/b3"), {{"n", 3}});
        first.commit();
    }
    QTest::qWait(0);
    QCOMPARE(queuedWithoutDocuments(), QList<QList<bool>>({{true, true, true}}));
    {
        // Two of the first write's rows, in another order: it keeps those two documents itself.
        WriteBatch later = m_db.batch();
        later.set(m_db.doc("bills/b3"), {{"n", 30}});
        later.set(m_db.doc("bills/b1"), {{"n", 10}});
        later.commit();
    }
    QTest::qWait(0);
    QCOMPARE(queuedWithoutDocuments(), QList<QList<bool>>({{false, true, false}, {true, true}}));

    reopen();
    QSignalSpy rejected(m_db.syncEvents(), &DatabaseSyncEvents::writeRejected);
    reconnect();
    QCOMPARE(rejected.size(), 0);
    QCOMPARE(m_setup->link->commitsDelivered(), 2);
    QCOMPARE(Values::toText(stored("bills/b1")->data.value("n")), QString("10"));
    QCOMPARE(Values::toText(stored("bills/b2")->data.value("n")), QString("2"));
    QCOMPARE(Values::toText(stored("bills/b3")->data.value("n")), QString("30"));
}

void CloudDatabaseOfflineTest::queuedSetWhoseRowIsGoneIsRejected()
{
    m_setup->link->cut();
    m_db.doc("bills/b1").set({{"n", 1}});
    m_db.doc("bills/b2").set({{"n", 2}});
    QTest::qWait(0);
    m_db = Database();
    m_setup->database.reset();
    {
        // A damaged file: the row the first write names is gone.
        SqliteConnection cache(cachePath());
        cache.run("DELETE FROM documents WHERE path = 'bills/b1'");
    }
    m_setup->database = CloudDatabase::open(cachePath(), m_setup->link, m_clock);
    m_db = Database(m_setup->database);
    QSignalSpy rejected(m_db.syncEvents(), &DatabaseSyncEvents::writeRejected);
    QVERIFY(rejected.wait(1000));
    QCOMPARE(rejected.at(0).at(0).value<WriteRejection>().kind, DatabaseError::Kind::Internal);
    QCOMPARE(m_setup->database->pendingWriteCount(), 1);
    reconnect();
    QVERIFY(!stored("bills/b1"));
    QCOMPARE(stored("bills/b2")->data.value("n").toInt(), 2);
}

void CloudDatabaseOfflineTest::aQueryReadBeforeAWriteLandedKeepsItsDocument()
{
    // The store reads the query first; its answer comes back after the till's write to the
    // collection landed and was acknowledged, and does not hold the new document.
    m_setup->link->holdQueryAnswers();
    TaskProbe<QuerySnapshot> read(m_db.collection("bills").get(Source::Server));
    QVERIFY(QTest::qWaitFor([this] { return m_setup->link->heldQueryAnswers() == 1; }, 10000));
    awaitTask(m_db.doc("bills/late").set({{"total", 5}}));
    m_setup->link->releaseQueryAnswers();
    QVERIFY(QTest::qWaitFor([&] { return read.isDone(); }, 10000));
    QVERIFY(read.hasValue());
    const DocumentSnapshot cached = awaitTask(m_db.doc("bills/late").get(Source::Cache));
    QVERIFY(cached.exists());
    QVERIFY(!cached.metadata().hasPendingWrites);
    QCOMPARE(awaitTask(m_db.collection("bills").get(Source::Cache)).size(), 1);
}

void CloudDatabaseOfflineTest::theFileKeepsItsTotalsAcrossAcknowledgements()
{
    // The totals as the file holds them, beside what its rows add up to.
    const auto totals = [this] {
        SqliteConnection cache(cachePath());
        const auto select = cache.prepare("SELECT bytes, last_access, (SELECT coalesce(sum(size), 0) FROM documents),"
                                          " (SELECT coalesce(max(access), 0) FROM documents) FROM totals");
        QList<qint64> found;
        if (select->step())
            found = {select->integer(0), select->integer(1), select->integer(2), select->integer(3)};
        select->reset();
        return found;
    };
    // Acknowledgements that change no row, one that does (the store's time), a delete, and a
    // change from another till in between.
    for (int n = 0; n < 3; ++n)
        awaitTask(m_db.doc(QStringLiteral("bills/b%1").arg(n)).set({{"n", n}}));
    awaitTask(m_db.doc("bills/b1").set({{"at", AppFieldValue::serverTimestamp(m_db)}}));
    awaitTask(m_setup->store->commit(CommitRequest{"other-till", {WriteOperation::set("bills/b2", {{"n", 20}}, {})}, {}}));
    awaitTask(m_db.doc("bills/b0").remove());
    awaitTask(m_db.doc("bills/b2").get());
    QTest::qWait(0);
    for (int round = 0; round < 2; ++round) {
        const QList<qint64> kept = totals();
        QCOMPARE(kept.size(), 4);
        QCOMPARE(kept.at(0), kept.at(2));
        QVERIFY(kept.at(1) >= kept.at(3));
        // The next start counts on from them: its writes cost what they add.
        reopen();
        awaitTask(m_db.doc("bills/b3").set({{"n", 3}}));
    }
}

void CloudDatabaseOfflineTest::aChangeShownToItsListenIsKeptInTheCache_data()
{
    QTest::addColumn<bool>("writeWhenShown");
    QTest::addColumn<bool>("lingering");
    // The change is shown before the cache commits it; the commit follows, also when the
    // listener writes at once or an earlier client of the same file still follows the document.
    QTest::newRow("kept after the listeners") << false << false;
    QTest::newRow("the listener writes at once") << true << false;
    QTest::newRow("an earlier client of the file lingers") << false << true;
}

void CloudDatabaseOfflineTest::aChangeShownToItsListenIsKeptInTheCache()
{
    QFETCH(bool, writeWhenShown);
    QFETCH(bool, lingering);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("could not be cached|could not keep")));
    awaitTask(m_db.doc("bills/b1").set({{"n", 1}}));
    std::shared_ptr<CloudDatabase> earlier;
    std::optional<SnapshotRecorder<DocumentSnapshot>> earlierFollows;
    if (lingering) {
        earlier = m_setup->database;
        earlierFollows.emplace(Database(earlier).doc("bills/b1").snapshots());
        QVERIFY(earlierFollows->waitForValues(1));
        reopen();
    }
    QList<int> shown;
    std::optional<TaskProbe<void>> written;
    StreamSubscription follows = m_db.doc("bills/b1").snapshots().listen(nullptr, [&](const DocumentSnapshot& snapshot) {
        shown.append(snapshot.get("n").toInt());
        if (writeWhenShown && shown.last() == 2 && !written)
            written.emplace(m_db.doc("bills/b2").set({{"n", 3}}));
    });
    QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty() && shown.last() == 1; }, 5000));
    awaitTask(m_setup->store->commit(
        CommitRequest{"other-till", {WriteOperation::set("bills/b1", {{"n", 2}}, {})}, {}}));
    // Of two clients of one file, the one that caches the change first shows it: the other
    // finds its row holding it already.
    QVERIFY(QTest::qWaitFor(
        [&] { return shown.last() == 2 || (earlierFollows && earlierFollows->values().size() == 2); }, 5000));
    if (written)
        QVERIFY(QTest::qWaitFor([&] { return written->isDone(); }, 5000));
    follows.cancel();
    earlierFollows.reset();
    earlier.reset();

    // What the listens were shown is what the cache holds after a restart with the link down.
    m_setup->link->cut();
    reopen();
    const DocumentSnapshot bill = awaitTask(m_db.doc("bills/b1").get(Source::Cache));
    QCOMPARE(bill.get("n").toInt(), 2);
    QVERIFY(!bill.metadata().hasPendingWrites);
    if (writeWhenShown) {
        QVERIFY(written->hasValue());
        QCOMPARE(awaitTask(m_db.doc("bills/b2").get(Source::Cache)).get("n").toInt(), 3);
    }
}

QTEST_GUILESS_MAIN(CloudDatabaseOfflineTest)
#include "tst_cloud_database_offline.moc"
