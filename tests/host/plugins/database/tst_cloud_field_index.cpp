/*
 * Fills a cloud database, backed by SQLite files in a temporary folder, and a local demo engine
 * with the same sixty bills, then runs equal queries on both and compares the ids in order. Each
 * cloud query is asked once of the server and once of the cache, so both ways of answering are
 * held to the same list. Later tests drop the demo engine and use hand-worked lists while they
 * change documents, plant old index tables or cut the link. The first tests share one data set and
 * therefore depend on their order, while the last two open folders of their own.
 */
#include "support/cloud_test_setup.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/data/db/values.h"
#include "core/data/demo/local_demo_database.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include "store/sqlite_connection.h"

#include <QTemporaryDir>
#include <QTest>

// Queries that the field indexes answer (the cache's and the store's) give what the full read
// of the demo engine gives, ties, cursors and limits included.
class CloudFieldIndexTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here. sameAsFullRead has to come before the two
    // follows tests, because those change m_cloud and leave m_demo as it was, so the engines would
    // no longer hold equal data.
    void initTestCase();
    void sameAsFullRead_data();
    void sameAsFullRead();
    void followsChangesOfTheOrderedField();
    void followsWritesAfterItIsMade();
    void indexOfAnEarlierLayoutIsMadeAgain();
    void nullsAndPendingTimesKeepTheirPlace();

private:
    // Members are destroyed from the bottom up: the database handles go first, then the setup,
    // then the folder with its files, and the clock given to the setup goes last.
    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564123456)};
    QTemporaryDir m_folder;
    std::unique_ptr<CloudTestSetup> m_setup;
    Database m_cloud;
    Database m_demo;
};

using QueryBuild = std::function<Query(const CollectionReference&, const DocumentSnapshot&)>;
// Lets a std::function travel through the QVariant-based test table that addColumn and QFETCH use.
Q_DECLARE_METATYPE(QueryBuild)

void CloudFieldIndexTest::initTestCase()
{
    m_setup = std::make_unique<CloudTestSetup>(m_clock, m_folder.path());
    m_cloud = Database(m_setup->database);
    m_demo = Database(LocalDemoDatabase::create(m_clock));
    for (const Database& database : {m_cloud, m_demo}) {
        WriteBatch batch = database.batch();
        for (int i = 0; i < 60; ++i) {
            // Integer division gives three neighbours one time: b30, b31 and b32 all get 10000.
            // Totals alternate between whole numbers and doubles, so b06 has 6 and b07 has 10.5.
            QVariantMap bill{{"createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(1000 * (i / 3)))},
                             {"total", i % 2 ? QVariant(i * 1.5) : QVariant(qint64(i))},
                             {"status", i % 4 ? "paid" : "open"}};
            // b09, b19 and so on up to b59 have no createdAt and so drop out of queries ordered by
            // it. That makes b57 and b58, both at 19000, the newest bills.
            if (i % 10 == 9)
                bill.remove("createdAt");
            // The number is padded to two digits so that ids sort as text in the same order as the
            // numbers; ties come back in id order.
            batch.set(database.doc(QStringLiteral("bills/b%1").arg(i, 2, 10, QLatin1Char('0'))), bill);
        }
        awaitTask(batch.commit());
    }
}

// A row holds a function instead of a finished query, since the query is built twice, once per
// database, each time with the cursor snapshot read from that same database.
void CloudFieldIndexTest::sameAsFullRead_data()
{
    QTest::addColumn<QueryBuild>("build");
    const auto ts = [](qint64 micros) { return QVariant::fromValue(Timestamp::fromMicroseconds(micros)); };
    const auto row = [](const char* name, QueryBuild build) { QTest::newRow(name) << build; };
    // The limit falls inside a tie: b33 to b35 at 11000, b30 to b32 at 10000, then b27 at 9000
    // without its equal b28.
    row("range ordered with limit", [ts](const CollectionReference& c, const DocumentSnapshot&) {
        return c.where("createdAt", FilterOperator::IsGreaterThanOrEqualTo, ts(3000))
            .where("createdAt", FilterOperator::IsLessThan, ts(12000))
            .orderBy("createdAt", true)
            .limit(7);
    });
    // The limit can't be applied on createdAt alone. At 1000 the totals are 4.5, 4 and 7.5 for
    // b03, b04 and b05, so after b02, b01 and b00 come b05 and b03, and b04 is cut.
    row("ties at the limit with a second ordering", [](const CollectionReference& c, const DocumentSnapshot&) {
        return c.orderBy("createdAt").orderBy("total", true).limit(5);
    });
    // Whole numbers and doubles must interleave by value: b07 with 10.5, b12 with 12, b09 with
    // 13.5, b14 with 14. b10 has exactly 10 and stays out.
    row("numbers of both kinds", [](const CollectionReference& c, const DocumentSnapshot&) {
        return c.where("total", FilterOperator::IsGreaterThan, 10).orderBy("total").limit(9);
    });
    // The four newest times belong to paid bills, so stopping after four index entries would find
    // nothing. The limit counts matches: b56, b52, b48, b44.
    row("another condition", [](const CollectionReference& c, const DocumentSnapshot&) {
        return c.where("status", FilterOperator::IsEqualTo, "open").orderBy("createdAt", true).limit(4);
    });
    // The cursor b31 is the middle of three bills at 10000, so the position needs the id as well
    // as the time: b32 comes next, then b33.
    row("cursor among ties", [](const CollectionReference& c, const DocumentSnapshot& cursor) {
        return c.orderBy("createdAt").startAfterDocument(cursor).limit(4);
    });
    // Ties stay in ascending id order even when times descend, so b32 still follows b31 here, and
    // only then b27 at 9000.
    row("descending cursor", [](const CollectionReference& c, const DocumentSnapshot& cursor) {
        return c.orderBy("createdAt", true).startAfterDocument(cursor).limit(6);
    });
    row("no limit", [ts](const CollectionReference& c, const DocumentSnapshot&) {
        return c.where("createdAt", FilterOperator::IsLessThanOrEqualTo, ts(4000)).orderBy("createdAt");
    });
}

void CloudFieldIndexTest::sameAsFullRead()
{
    QFETCH(QueryBuild, build);
    const DocumentSnapshot demoCursor = awaitTask(m_demo.doc("bills/b31").get());
    const DocumentSnapshot cloudCursor = awaitTask(m_cloud.doc("bills/b31").get());
    const QStringList expected = idsOf(awaitTask(build(m_demo.collection("bills"), demoCursor).get()));
    // Without this check two empty answers would count as agreement.
    QVERIFY(!expected.isEmpty());
    const Query cloud = build(m_cloud.collection("bills"), cloudCursor);
    QCOMPARE(idsOf(awaitTask(cloud.get(Source::Server))), expected);
    QCOMPARE(idsOf(awaitTask(cloud.get(Source::Cache))), expected);
}

void CloudFieldIndexTest::followsChangesOfTheOrderedField()
{
    const Query newest = m_cloud.collection("bills").orderBy("createdAt", true).limit(2);
    // Gives the common list when cache and server agree. Otherwise it returns both lists with
    // labels, which matches no expected value and shows both sides in the failure message.
    const auto bothRead = [&] {
        const QStringList cache = idsOf(awaitTask(newest.get(Source::Cache)));
        const QStringList server = idsOf(awaitTask(newest.get(Source::Server)));
        return cache == server ? cache : QStringList{QStringLiteral("cache:")} + cache + QStringList{"server:"} + server;
    };
    QCOMPARE(bothRead(), (QStringList{"b57", "b58"}));
    const auto at = [](qint64 micros) { return QVariant::fromValue(Timestamp::fromMicroseconds(micros)); };
    const QVariantMap moved{{"createdAt", at(50000)}};
    awaitTask(m_cloud.doc("bills/b00").update(moved));
    QCOMPARE(bothRead(), (QStringList{"b00", "b57"}));
    // Other fields change, the entry stays.
    const QVariantMap paid{{"status", "paid"}};
    awaitTask(m_cloud.doc("bills/b00").update(paid));
    QCOMPARE(bothRead(), (QStringList{"b00", "b57"}));
    const QVariantMap back{{"createdAt", at(0)}, {"status", "open"}};
    // Restores the fields changed above, so the next test again finds b57 and b58 as the newest.
    awaitTask(m_cloud.doc("bills/b00").update(back));
    QCOMPARE(bothRead(), (QStringList{"b57", "b58"}));
    // A batch the store refuses leaves both indexes as they were.
    WriteBatch refused = m_cloud.batch();
    // The removal is valid on its own and stands before the update of a missing document that
    // makes the commit fail. If the batch were applied in part, b57 would be gone from the result.
    refused.remove(m_cloud.doc("bills/b57"));
    refused.update(m_cloud.doc("bills/none"), paid);
    QVERIFY(errorOf([&] { return refused.commit(); }));
    QCOMPARE(bothRead(), (QStringList{"b57", "b58"}));
}

void CloudFieldIndexTest::followsWritesAfterItIsMade()
{
    const Query newest = m_cloud.collection("bills").orderBy("createdAt", true).limit(2);
    // Reading first makes sure the index exists before the writes below, even when this test is
    // run by itself.
    QCOMPARE(idsOf(awaitTask(newest.get(Source::Cache))), (QStringList{"b57", "b58"}));
    awaitTask(m_cloud.doc("bills/b90").set({{"createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(99000))}}));
    awaitTask(m_cloud.doc("bills/b58").remove());
    QCOMPARE(idsOf(awaitTask(newest.get(Source::Cache))), (QStringList{"b90", "b57"}));
    QCOMPARE(idsOf(awaitTask(newest.get(Source::Server))), (QStringList{"b90", "b57"}));
    // A text in the field: the full read takes over and reports the mixed kinds.
    awaitTask(m_cloud.doc("bills/b91").set({{"createdAt", "today"}}));
    // b91 stays in the collection, so ordering the shared bills by createdAt fails from here on;
    // the tests that follow use their own folders.
    QVERIFY(errorOf([&] { return newest.get(Source::Cache); }));
    QVERIFY(errorOf([&] { return newest.get(Source::Server); }));
}

void CloudFieldIndexTest::indexOfAnEarlierLayoutIsMadeAgain()
{
    QTemporaryDir folder;
    const auto bill = [](qint64 micros) { return QVariantMap{{"createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(micros))}}; };
    {
        // The inner scope closes this setup before the files are altered directly and opened
        // again.
        CloudTestSetup setup(m_clock, folder.path());
        const Database cloud(setup.database);
        WriteBatch batch = cloud.batch();
        for (int i = 0; i < 5; ++i)
            batch.set(cloud.doc(QStringLiteral("bills/b%1").arg(i)), bill(1000 * i));
        awaitTask(batch.commit());
    }
    // Files whose indexes name the collection and the field in every entry, one of them stale.
    for (const char* file : {"/store.sqlite", "/cache.sqlite"}) {
        SqliteConnection connection(folder.path() + file);
        connection.run("CREATE TABLE indexed_fields (collection TEXT NOT NULL, field TEXT NOT NULL,"
                       " PRIMARY KEY (collection, field))");
        connection.run("CREATE TABLE field_index (collection TEXT NOT NULL, field TEXT NOT NULL,"
                       " kind INTEGER NOT NULL, value, path TEXT NOT NULL)");
        connection.run("INSERT INTO indexed_fields VALUES ('bills', 'createdAt')");
        // The planted entry puts b0 at 99000 while its document says 0. If it were still used, b0
        // would lead the result instead of b4 and b3.
        connection.run("INSERT INTO field_index VALUES ('bills', 'createdAt', 1, 99000, 'bills/b0')");
    }
    CloudTestSetup setup(m_clock, folder.path());
    const Query newest = Database(setup.database).collection("bills").orderBy("createdAt", true).limit(2);
    QCOMPARE(idsOf(awaitTask(newest.get(Source::Cache))), (QStringList{"b4", "b3"}));
    QCOMPARE(idsOf(awaitTask(newest.get(Source::Server))), (QStringList{"b4", "b3"}));
    // Their tables do not stay behind taking room.
    for (const char* file : {"/store.sqlite", "/cache.sqlite"}) {
        SqliteConnection connection(folder.path() + file);
        auto left = connection.prepare("SELECT count(*) FROM sqlite_master WHERE name IN ('field_index', 'indexed_fields')");
        QVERIFY(left->step());
        QCOMPARE(left->integer(0), 0);
        left->reset();
    }
}

void CloudFieldIndexTest::nullsAndPendingTimesKeepTheirPlace()
{
    QTemporaryDir folder;
    CloudTestSetup setup(m_clock, folder.path());
    const Database cloud(setup.database);
    const CollectionReference notes = cloud.collection("notes");
    const auto at = [](qint64 micros) { return QVariant::fromValue(Timestamp::fromMicroseconds(micros)); };
    WriteBatch batch = cloud.batch();
    batch.set(notes.doc("n1"), {{"createdAt", at(1000)}});
    // A null is a value and sorts below every time, so n2 comes last in descending order, whereas
    // n4 lacks the field and is left out. The range above 0 matches neither.
    batch.set(notes.doc("n2"), {{"createdAt", QVariant()}});
    batch.set(notes.doc("n3"), {{"createdAt", at(3000)}});
    batch.set(notes.doc("n4"), {{"other", 1}});
    awaitTask(batch.commit());
    const Query newest = notes.orderBy("createdAt", true).limit(3);
    const Query range = notes.where("createdAt", FilterOperator::IsGreaterThan, at(0)).orderBy("createdAt", true);
    for (const Source source : {Source::Server, Source::Cache}) {
        QCOMPARE(idsOf(awaitTask(newest.get(source))), (QStringList{"n3", "n1", "n2"}));
        QCOMPARE(idsOf(awaitTask(range.get(source))), (QStringList{"n3", "n1"}));
    }

    // Offline, a new note's server time is pending: it reads as null and orders after every time.
    setup.link->cut();
    const QVariantMap note{{"createdAt", AppFieldValue::serverTimestamp(cloud)}};
    // Watched by a probe and not awaited, because the write is expected to finish only after the
    // link is restored.
    TaskProbe<void> written(notes.doc("n5").set(note));
    const QuerySnapshot shown = awaitTask(newest.get(Source::Cache));
    QCOMPARE(idsOf(shown), (QStringList{"n5", "n3", "n1"}));
    QVERIFY(shown.docs().first().metadata().hasPendingWrites);
    QVERIFY(Values::isNull(shown.docs().first().get("createdAt")));
    // n2 and n5 both read as null yet stand at opposite ends, so the order can't be derived from
    // the value read. The range query still leaves the pending note out.
    QCOMPARE(idsOf(awaitTask(notes.orderBy("createdAt").get(Source::Cache))), (QStringList{"n2", "n1", "n3", "n5"}));
    QCOMPARE(idsOf(awaitTask(range.get(Source::Cache))), (QStringList{"n3", "n1"}));
    QVERIFY(Values::isNull(awaitTask(notes.doc("n5").get(Source::Cache)).get("createdAt")));

    // Once the store sets the time it is a moment like the others.
    setup.link->restore();
    // Every poll moves the fake clock on by a minute, so a waiting retry falls due at once; the
    // 5000 milliseconds are real time.
    QVERIFY(QTest::qWaitFor([&] {
        m_clock.advance(std::chrono::seconds(60));   // the longest wait between two tries
        return written.isDone();
    }, 5000));
    QVERIFY(!written.hasError());
    QCOMPARE(idsOf(awaitTask(range.get(Source::Cache))), (QStringList{"n5", "n3", "n1"}));
    const QVariant stamped = awaitTask(notes.doc("n5").get(Source::Cache)).get("createdAt");
    QCOMPARE(Values::kindOf(stamped), Values::Kind::Timestamp);
    // How many polls were needed is not known, so the stamp is only bounded by the clock's present
    // time and not compared with an exact moment.
    QVERIFY(stamped.value<Timestamp>() <= m_clock.now());
}

QTEST_GUILESS_MAIN(CloudFieldIndexTest)
#include "tst_cloud_field_index.moc"
