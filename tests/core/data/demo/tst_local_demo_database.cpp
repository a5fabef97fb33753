#include "core/async/timeout_error.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/field_transform.h"
#include "core/data/db/values.h"
#include "core/data/demo/local_demo_database.h"
#include "core/utils/uncaught_errors.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

namespace {
SeedDocuments seedOf(const QList<std::pair<QString, QVariantMap>>& entries)
{
    SeedDocuments documents;
    for (const auto& [path, data] : entries)
        documents.put(path, data);
    return documents;
}
}

#include <QTest>

// What only the demo engine does: its ids, its write chain seen from outside, the seed load,
// the closed state and the refusals of its own.
class TestLocalDemoDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_engine = LocalDemoDatabase::create(m_clock);
        m_db = Database(m_engine);
    }

    void generatedIdsCountAcrossCollections()
    {
        QCOMPARE(awaitTask(m_db.collection("a").add({{"v", 1}})).id(), QString("local_1"));
        QCOMPARE(awaitTask(m_db.collection("users/u1/b").add({{"v", 1}})).id(), QString("local_2"));
        QCOMPARE(m_db.collection("c").doc().path(), QString("c/local_3"));
    }

    void writeIsNotAppliedWithinTheCall()
    {
        const DocumentReference reference = m_db.doc("docs/d");
        QCoro::Task<> write = reference.set({{"v", 1}});
        QVERIFY(!awaitTask(reference.get()).exists() || !write.isReady());
        QVERIFY(!m_engine->readDocument(reference).exists());
        awaitTask(std::move(write));
        QVERIFY(m_engine->readDocument(reference).exists());
    }

    void refusedFieldValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown transform")
            << QVariant::fromValue(FieldTransform{FieldTransform::Kind(99), {}, FieldTransform::Form::Demo})
            << "Unknown field transform: 99";
        QTest::newRow("cloud field value")
            << QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, 1})
            << "Use AppFieldValue for local demo writes.";
    }

    void refusedFieldValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        const DocumentReference reference = m_db.doc("docs/d");
        awaitTask(reference.set({{"n", 1}}));
        const auto error = errorOf([&] { return reference.set({{"n", 2}, {"f", value}}); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::State);
        QCOMPARE(error->message(), message);
        QCOMPARE(Values::toText(*awaitTask(reference.get()).data()), QString("{n: 1}"));
    }

    void appFieldValueBuildsDemoTransforms_data()
    {
        using K = FieldTransform::Kind;
        QTest::addColumn<QString>("built");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("operand");
        QTest::newRow("server timestamp") << "serverTimestamp" << int(K::ServerTimestamp) << QVariant();
        QTest::newRow("increment") << "increment" << int(K::Increment) << QVariant(qint64(-3));
        QTest::newRow("array union") << "arrayUnion" << int(K::ArrayUnion) << QVariant(QVariantList{1, "a"});
        QTest::newRow("array remove") << "arrayRemove" << int(K::ArrayRemove) << QVariant(QVariantList{1, "a"});
        QTest::newRow("delete") << "deleteField" << int(K::Delete) << QVariant();
    }

    void appFieldValueBuildsDemoTransforms()
    {
        QFETCH(QString, built);
        QFETCH(int, kind);
        QFETCH(QVariant, operand);
        QVariant value;
        if (built == "serverTimestamp")
            value = AppFieldValue::serverTimestamp(m_db);
        else if (built == "increment")
            value = AppFieldValue::increment(m_db, -3);
        else if (built == "arrayUnion")
            value = AppFieldValue::arrayUnion(m_db, {1, "a"});
        else if (built == "arrayRemove")
            value = AppFieldValue::arrayRemove(m_db, {1, "a"});
        else
            value = AppFieldValue::deleteField(m_db);
        QCOMPARE(value.metaType(), QMetaType::fromType<FieldTransform>());
        const auto transform = value.value<FieldTransform>();
        QCOMPARE(int(transform.kind), kind);
        QCOMPARE(transform.form, FieldTransform::Form::Demo);
        QCOMPARE(Values::toText(transform.operand), Values::toText(operand));
    }

    void serverTimestampIsTheDeviceClock()
    {
        m_clock.set(Timestamp::fromMicroseconds(1797304564123456));
        const DocumentReference reference = m_db.doc("docs/d");
        awaitTask(reference.set({{"at", AppFieldValue::serverTimestamp(m_db)}}));
        QCOMPARE(awaitTask(reference.get()).get("at").value<Timestamp>(), m_clock.now());
    }

    void seedLoadIsImmediateAndNotifiesOnce()
    {
        SnapshotRecorder<QuerySnapshot> recorder(m_db.collection("users/demo/bills").snapshots());
        QVERIFY(recorder.waitForValues(1));
        m_engine->loadSeedData(seedOf({{"users/demo/bills/b1", {{"n", 1}}},
                                {"users/demo/bills/b2", {{"n", 2}}},
                                {"users/demo/items/i1", {{"n", 3}}}}));
        QVERIFY(m_engine->readDocument(m_db.doc("users/demo/items/i1")).exists());
        QVERIFY(recorder.waitForValues(2));
        settleEvents(m_db);
        QCOMPARE(recorder.values().size(), 2);
        QCOMPARE(recorder.values().at(1).size(), 2);
    }

    void seedLoadStopsAtAnInvalidPath()
    {
        const auto error = errorOf([&] {
            m_engine->loadSeedData(seedOf({{"a/1", {{"n", 1}}}, {"bad", {{"n", 2}}}, {"a/3", {{"n", 3}}}}));
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::Argument);
        QCOMPARE(error->message(), QString("Invalid local document path: bad"));
        QVERIFY(m_engine->readDocument(m_db.doc("a/1")).exists());
        QVERIFY(!m_engine->readDocument(m_db.doc("a/3")).exists());
    }

    void closeEndsEverything()
    {
        m_engine->loadSeedData(seedOf({{"docs/d", {{"n", 1}}}}));
        SnapshotRecorder<DocumentSnapshot> document(m_db.doc("docs/d").snapshots());
        SnapshotRecorder<QuerySnapshot> query(m_db.collection("docs").snapshots());
        QVERIFY(document.waitForValues(1));
        QVERIFY(query.waitForValues(1));
        const Query group = m_db.collectionGroup("docs");
        const CollectionReference docs = m_db.collection("docs");
        const DocumentReference reference = m_db.doc("docs/d");

        TaskProbe<void> queued(reference.set({{"n", 2}}));
        awaitTask(m_engine->close());
        QVERIFY(document.waitForDone());
        QVERIFY(query.waitForDone());
        QTRY_VERIFY(queued.isDone());
        QCOMPARE(queued.errorText(), QString("This demo session has ended."));

        const QString ended = "This demo session has ended.";
        QCOMPARE(errorOf([&] { return reference.get(); })->message(), ended);
        QCOMPARE(errorOf([&] { return docs.get(); })->message(), ended);
        QCOMPARE(errorOf([&] { return group.count().get(); })->message(), ended);
        QCOMPARE(errorOf([&] { m_db.doc("docs/e"); })->message(), ended);
        QCOMPARE(errorOf([&] { m_engine->loadSeedData(seedOf({{"docs/e", {}}})); })->message(), ended);
        QCOMPARE(errorOf([&] { return reference.remove(); })->message(), ended);
        QCOMPARE(errorOf([&] { return m_db.runTransaction([](Transaction&) -> QCoro::Task<> { co_return; }); })
                     ->message(),
                 ended);
        QVERIFY(!errorOf([&] { m_db.collectionGroup("docs"); }));

        QStringList uncaught;
        const auto previous = UncaughtErrors::setHandler([&uncaught](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const DatabaseError& e) {
                uncaught.append(e.message());
            }
        });
        SnapshotRecorder<QuerySnapshot> late(docs.snapshots());
        UncaughtErrors::setHandler(previous);
        QCOMPARE(uncaught, QStringList{ended});
        QCoreApplication::processEvents();
        QVERIFY(late.values().isEmpty());
        QVERIFY(!late.subscription().isActive());
    }

    void unavailableMembers()
    {
        const auto settings = errorOf([&] { m_db.setSettings({}); });
        QVERIFY(settings);
        QCOMPARE(settings->kind(), DatabaseError::Kind::Unsupported);
        QCOMPARE(settings->message(), QString("settings is unavailable in the local demo database."));
        const QuerySnapshot snapshot = awaitTask(m_db.collection("docs").get());
        const auto changes = errorOf([&] { snapshot.docChanges(); });
        QVERIFY(changes);
        QCOMPARE(changes->message(), QString("docChanges is unavailable for local snapshots."));
        QCOMPARE(snapshot.metadata(), SnapshotMetadata{});
    }

    void transactionWaitingForAnOutsideWriteTimesOut()
    {
        const DocumentReference outside = m_db.doc("docs/outside");
        const DocumentReference inside = m_db.doc("docs/inside");
        bool started = false;
        TaskProbe<void> transaction(m_db.runTransaction([&started, inside, outside](Transaction& tx) -> QCoro::Task<> {
            started = true;
            tx.set(inside, {{"v", 1}});
            const QVariantMap data{{"v", 2}};   // g++ 12 cannot take a braced list of literals in co_await
            co_await outside.set(data);
        }));
        QTRY_VERIFY(started);
        m_clock.advance(std::chrono::seconds(29));
        QCoreApplication::processEvents();
        QVERIFY(!transaction.isDone());
        m_clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(transaction.isDone());
        QVERIFY(transaction.failedWith<TimeoutError>());
        QCOMPARE(transaction.errorText(), QString("TimeoutException after 0:00:30.000000: Future not completed"));
        awaitTask(m_db.waitForPendingWrites());
        QVERIFY(!m_engine->readDocument(inside).exists());
        QVERIFY(m_engine->readDocument(outside).exists());
    }

private:
    FakeClock m_clock;
    std::shared_ptr<LocalDemoDatabase> m_engine;
    Database m_db;
};

QTEST_GUILESS_MAIN(TestLocalDemoDatabase)
#include "tst_local_demo_database.moc"
