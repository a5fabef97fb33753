/*
 * Drives the cloud client through a link that can be cut, so a write stays queued while the test
 * looks at the cache file through a separate SQLite connection. The tests then restore the link,
 * ask for a reconnect, wait for the queue to empty and compare the store of record with what was
 * written. Reopening the client on the same cache file stands for a program restart. Store, link
 * and folder live for one test function, while the clock is shared by them all.
 */
#include "cloud_database.h"
#include "queued_write_codec.h"

#include "store/cloud_document_store.h"
#include "store/sqlite_connection.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/data/db/values.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/test_link.h"

#include <QPoint>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

// Large writes (a batch of many documents, as an import makes them): the write is in the cache
// file, whole or not at all, when the call returns, and is sent once after a restart.
class CloudDatabaseLargeWritesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void largeBatchIsInTheFileWhenTheCallReturns_data();
    void largeBatchIsInTheFileWhenTheCallReturns();
    void refusedRowKeepsNothingOfTheBatch();
    void unstorableValueKeepsNothingAndNamesTheFirst();
    void batchChangesWhatItSets_data();
    void batchChangesWhatItSets();

private:
    void open();
    QString cachePath() const { return m_folder->path() + "/cache.sqlite"; }
    // Pads to four digits, so 7 gives bills/b0007 and path order follows number order up to 9999.
    QString billPath(int n) const { return QStringLiteral("bills/b%1").arg(n, 4, 10, QLatin1Char('0')); }
    // The batch of `count` bills, and when `counted`, a raise of the bill counter after them.
    WriteBatch bills(int first, int count, bool counted);
    // Rows of the cache file whose path starts with `prefix`, and queued writes, as the file
    // holds them, read through a connection of its own.
    qint64 rowsInFile(const QString& prefix);
    qint64 queuedInFile();

    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564123456)};
    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<CloudDocumentStore> m_store;
    std::shared_ptr<TestLink> m_link;
    std::shared_ptr<CloudDatabase> m_client;
    Database m_db;
};

void CloudDatabaseLargeWritesTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = std::make_shared<CloudDocumentStore>(m_folder->path() + "/store.sqlite", m_clock);
    m_link = std::make_shared<TestLink>(m_store, m_clock);
    open();
}

// Takes things down from the user to the used: handle, client, link, store, and last the folder,
// whose removal needs the database files closed.
void CloudDatabaseLargeWritesTest::cleanup()
{
    m_db = Database();
    m_client.reset();
    m_link.reset();
    m_store.reset();
    m_folder.reset();
}

void CloudDatabaseLargeWritesTest::open()
{
    // The old handle and client are let go before the same cache file is opened again, so that the
    // new client starts from what the file holds, as a new process would.
    m_db = Database();
    m_client.reset();
    m_client = CloudDatabase::open(cachePath(), m_link, m_clock);
    m_db = Database(m_client);
}

WriteBatch CloudDatabaseLargeWritesTest::bills(int first, int count, bool counted)
{
    WriteBatch batch = m_db.batch();
    for (int n = first; n < first + count; ++n)
        batch.set(m_db.doc(billPath(n)), {{"n", n}, {"total", 100.5 + n}, {"lines", QVariantList{"dal", "naan"}}});
    // One raise by the whole `count`, in the same batch as the bills: 500 bills applied once give
    // 500, and applied twice would give 1000.
    if (counted)
        batch.set(m_db.doc("counters/bills"), {{"count", AppFieldValue::increment(m_db, count)}}, SetOptions::merged());
    return batch;
}

qint64 CloudDatabaseLargeWritesTest::rowsInFile(const QString& prefix)
{
    // A separate connection sees only what the client has committed, so rows of a transaction
    // still open are not counted.
    SqliteConnection cache(cachePath());
    // Comparing the leading characters takes the prefix literally, where LIKE would treat % and _
    // as wildcards and ignore ASCII case.
    const auto select = cache.prepare("SELECT count(*) FROM documents WHERE substr(path, 1, length(?1)) = ?1");
    select->bind(1, prefix);
    // A count query yields a row even for an empty table. The -1 can equal no expected count, so a
    // failed read cannot pass for zero rows.
    const qint64 rows = select->step() ? select->integer(0) : -1;
    select->reset();
    return rows;
}

qint64 CloudDatabaseLargeWritesTest::queuedInFile()
{
    SqliteConnection cache(cachePath());
    const auto select = cache.prepare("SELECT count(*) FROM queue");
    const qint64 rows = select->step() ? select->integer(0) : -1;
    select->reset();
    return rows;
}

void CloudDatabaseLargeWritesTest::largeBatchIsInTheFileWhenTheCallReturns_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("counted");
    QTest::newRow("31 bills") << 31 << false;
    QTest::newRow("32 bills") << 32 << false;
    QTest::newRow("500 bills and the counter") << 500 << true;
    QTest::newRow("2,000 bills and the counter") << 2000 << true;
}

void CloudDatabaseLargeWritesTest::largeBatchIsInTheFileWhenTheCallReturns()
{
    QFETCH(int, count);
    QFETCH(bool, counted);
    m_link->cut();
    // An earlier write to bill 0, which the batch then overwrites. It makes the queue hold two
    // entries and gives the cache an older value that must not show through.
    m_db.doc(billPath(0)).set({{"n", -1}});
    QTest::qWait(0);

    // Nothing runs between the call and the look into the file: what a crash would find.
    const QCoro::Task<> write = bills(0, count, counted).commit();
    // Still `count` rows, not one more, because the batch reuses the row of bill 0.
    QCOMPARE(rowsInFile("bills/"), qint64(count));
    // The earlier single write and the batch: a batch takes one queue entry, however many
    // documents it has.
    QCOMPARE(queuedInFile(), qint64(2));
    // Looks at the first, middle and last bill, for 31 bills 0, 15 and 30. Bill 0 must read 0
    // here, not the -1 written before.
    for (const int n : {0, count / 2, count - 1}) {
        const DocumentSnapshot shown = awaitTask(m_db.doc(billPath(n)).get(Source::Cache));
        QCOMPARE(shown.get("n").toInt(), n);
        QVERIFY(shown.metadata().hasPendingWrites);
    }
    QCOMPARE(awaitTask(m_db.collection("bills").get(Source::Cache)).size(), qsizetype(count));

    // The next start sends the queue as it was, each write once.
    open();
    QCOMPARE(m_client->pendingWriteCount(), 2);
    m_link->restore();
    // This test never advances the fake clock, so the send is asked for directly and does not
    // depend on a timed retry. The link must be back before this, or the wait below could not
    // finish.
    m_client->reconnect();
    awaitTask(m_db.waitForPendingWrites());
    // Counts commits, not documents: 2,000 bills still arrive as one, after the single write to
    // bill 0.
    QCOMPARE(m_link->commitsDelivered(), 2);
    const QList<StoredDocument> stored =
        awaitTask(m_store->runQuery(QuerySpec{"bills", false, {}, {}, std::nullopt, nullptr}));
    QCOMPARE(stored.size(), qsizetype(count));
    // Looked up by path, so the checks below do not depend on the order of the query's results.
    QHash<QString, QVariantMap> byPath;
    for (const StoredDocument& document : stored)
        byPath.insert(document.path, document.data);
    for (int n = 0; n < count; ++n) {
        QCOMPARE(byPath.value(billPath(n)).value("n").toInt(), n);
        QCOMPARE(byPath.value(billPath(n)).value("total").toDouble(), 100.5 + n);
    }
    if (counted) {
        const std::optional<StoredDocument> counter = awaitTask(m_store->getDocument("counters/bills"));
        QVERIFY(counter);
        QCOMPARE(Values::toText(counter->data.value("count")), QString::number(count));
    }
    // Once the store has taken the write, the cached document must lose its pending mark and the
    // queue row must be gone, or the next start would send it again.
    const DocumentSnapshot last = awaitTask(m_db.doc(billPath(count - 1)).get(Source::Cache));
    QVERIFY(!last.metadata().hasPendingWrites);
    QCOMPARE(queuedInFile(), qint64(0));
}

// Makes SQLite refuse one row in the middle of a large batch and checks that file, queue and
// client all return to the state before the call. An earlier queued write, bills/kept, must
// survive the rollback.
void CloudDatabaseLargeWritesTest::refusedRowKeepsNothingOfTheBatch()
{
    m_link->cut();
    m_db.doc("bills/kept").set({{"n", 1}});
    {
        SqliteConnection cache(cachePath());
        // RAISE(ABORT) undoes only the failing statement and leaves the transaction open with its
        // earlier changes. The rows before bill 350 therefore disappear only if the client rolls
        // the whole transaction back.
        cache.prepare("CREATE TRIGGER refuse_row BEFORE INSERT ON documents WHEN NEW.path = 'bills/b0350'"
                      " BEGIN SELECT RAISE(ABORT, 'row refused'); END")->run();
    }
    const std::optional<DatabaseError> error = errorOf([&] { return bills(0, 500, true).commit(); });
    QVERIFY(error);
    QVERIFY2(error->message().contains("row refused"), qPrintable(error->message()));
    // Neither the rows written before the refused one nor the queued write are kept.
    QCOMPARE(rowsInFile("bills/b"), qint64(0));
    QCOMPARE(rowsInFile("counters/"), qint64(0));
    // The one entry left is the write of bills/kept. The prefix "bills/b" used above leaves that
    // document out of the count.
    QCOMPARE(queuedInFile(), qint64(1));
    QCOMPARE(m_client->pendingWriteCount(), 1);
    // The client must not show from memory what the file refused: bill 0 cannot be read, and the
    // collection holds only bills/kept.
    QVERIFY(errorOf([&] { return m_db.doc(billPath(0)).get(Source::Cache); }));
    QCOMPARE(awaitTask(m_db.collection("bills").get(Source::Cache)).size(), qsizetype(1));

    // The cache takes the next large write as if nothing had happened.
    {
        SqliteConnection cache(cachePath());
        cache.prepare("DROP TRIGGER refuse_row")->run();
    }
    const QCoro::Task<> write = bills(0, 500, true).commit();
    QCOMPARE(rowsInFile("bills/b"), qint64(500));
    m_link->restore();
    m_client->reconnect();
    awaitTask(m_db.waitForPendingWrites());
    // One commit for bills/kept and one for the second batch. Had the refused batch stayed queued,
    // there would be three, and the counter would stand at 1000.
    QCOMPARE(m_link->commitsDelivered(), 2);
    const std::optional<StoredDocument> counter = awaitTask(m_store->getDocument("counters/bills"));
    QVERIFY(counter);
    QCOMPARE(Values::toText(counter->data.value("count")), QString("500"));
    QVERIFY(awaitTask(m_store->getDocument(billPath(350))));
}

void CloudDatabaseLargeWritesTest::unstorableValueKeepsNothingAndNamesTheFirst()
{
    m_link->cut();
    WriteBatch batch = bills(0, 200, false);
    // Two values of different unstorable types follow 200 good bills, so the type named in the
    // message tells which one was reported. The good bills before them must not reach the file
    // either.
    batch.set(m_db.doc("bills/odd1"), {{"where", QVariant::fromValue(QSize(2, 3))}});
    batch.set(m_db.doc("bills/odd2"), {{"where", QVariant::fromValue(QPoint(2, 3))}});
    const std::optional<DatabaseError> error = errorOf([&] { return batch.commit(); });
    QVERIFY(error);
    QCOMPARE(error->message(), QString("Cannot store a value of type QSize."));
    QCOMPARE(rowsInFile("bills/"), qint64(0));
    QCOMPARE(queuedInFile(), qint64(0));
    QCOMPARE(m_client->pendingWriteCount(), 0);
}

void CloudDatabaseLargeWritesTest::batchChangesWhatItSets_data()
{
    // Each step: {"op": set, merge, update or delete, "data": ...} on bills/b0001, in one batch.
    QTest::addColumn<QVariantMap>("held");   // the store's and the cache's document before; none when empty
    QTest::addColumn<QVariantList>("steps");
    QTest::addColumn<QVariant>("wanted");   // the document after; null when gone
    const QVariantMap dal{{"n", 1}, {"line", "dal"}};
    // Steps without data, such as a delete, carry an empty map.
    const auto step = [](const char* op, const QVariantMap& data = {}) {
        return QVariantMap{{"op", op}, {"data", data}};
    };
    QTest::newRow("a set alone") << QVariantMap() << QVariantList{step("set", dal)} << QVariant(dal);
    QTest::newRow("a set over a held document") << QVariantMap{{"old", true}} << QVariantList{step("set", dal)}
                                                << QVariant(dal);
    // The set gives n 1 and line dal; the update then replaces n alone, leaving n 2 and line dal.
    QTest::newRow("a set, then an update") << QVariantMap() << QVariantList{step("set", dal), step("update", {{"n", 2}})}
                                           << QVariant(QVariantMap{{"n", 2}, {"line", "dal"}});
    // The plain set drops the held "old" field, and the merge after it adds "paid" to what the set
    // left, not to the held document.
    QTest::newRow("a set, then a merge") << QVariantMap{{"old", true}}
                                         << QVariantList{step("set", dal), step("merge", {{"paid", true}})}
                                         << QVariant(QVariantMap{{"n", 1}, {"line", "dal"}, {"paid", true}});
    QTest::newRow("a set, then a delete") << QVariantMap{{"old", true}} << QVariantList{step("set", dal), step("delete")}
                                          << QVariant();
    QTest::newRow("a delete, then a set") << QVariantMap{{"old", true}} << QVariantList{step("delete"), step("set", dal)}
                                          << QVariant(dal);
    QTest::newRow("two sets") << QVariantMap() << QVariantList{step("set", {{"n", 0}}), step("set", dal)} << QVariant(dal);
}

// Runs the steps as one batch on one document and compares the result at three points: in the
// cache while offline, in the store after sending, and in the cache after a reopen.
void CloudDatabaseLargeWritesTest::batchChangesWhatItSets()
{
    QFETCH(QVariantMap, held);
    QFETCH(QVariantList, steps);
    QFETCH(QVariant, wanted);
    const DocumentReference bill = m_db.doc(billPath(1));
    if (!held.isEmpty())
        awaitTask(bill.set(held));
    // The held document was awaited with the link up, so it is already in the store and no longer
    // pending. Only the batch is written offline.
    m_link->cut();
    WriteBatch batch = m_db.batch();
    QList<QVariantMap> given;
    for (const QVariant& entry : steps) {
        const QString op = entry.toMap().value("op").toString();
        const QVariantMap data = entry.toMap().value("data").toMap();
        given.append(data);
        if (op == "set")
            batch.set(bill, data);
        else if (op == "merge")
            batch.set(bill, data, SetOptions::merged());
        else if (op == "update")
            batch.update(bill, data);
        else
            batch.remove(bill);
    }
    const QCoro::Task<> write = batch.commit();
    // The caller's values are as it gave them.
    for (qsizetype i = 0; i < steps.size(); ++i)
        QCOMPARE(given.at(i), steps.at(i).toMap().value("data").toMap());
    // A missing document becomes a null QVariant, the form in which `wanted` says that it is gone.
    const auto shown = [&bill] {
        const DocumentSnapshot snapshot = awaitTask(bill.get(Source::Cache));
        return snapshot.exists() ? QVariant(*snapshot.data()) : QVariant();
    };
    QCOMPARE(shown(), wanted);
    // A document that the batch leaves in place is marked pending, while a deleted one is expected
    // without the mark.
    QCOMPARE(awaitTask(bill.get(Source::Cache)).metadata().hasPendingWrites, wanted.isValid());

    // As the store takes it, and after a restart the same.
    m_link->restore();
    m_client->reconnect();
    awaitTask(m_db.waitForPendingWrites());
    const std::optional<StoredDocument> stored = awaitTask(m_store->getDocument(billPath(1)));
    QCOMPARE(stored ? QVariant(stored->data) : QVariant(), wanted);
    open();
    // The earlier reference was made from the handle that open() replaced, so the reopened
    // database needs one of its own.
    const DocumentReference reopened = m_db.doc(billPath(1));
    const DocumentSnapshot cached = awaitTask(reopened.get(Source::Cache));
    QCOMPARE(cached.exists() ? QVariant(*cached.data()) : QVariant(), wanted);
    QVERIFY(!cached.metadata().hasPendingWrites);
}

QTEST_GUILESS_MAIN(CloudDatabaseLargeWritesTest)
#include "tst_cloud_database_large_writes.moc"
