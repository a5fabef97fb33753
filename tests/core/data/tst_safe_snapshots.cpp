#include "core/async/delay.h"
#include "core/data/app_database.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/safe_snapshots.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/forwarding_engine.h"

#include <QTest>
#include <deque>

using namespace std::chrono_literals;

// A cloud stand-in over an in-memory database whose server can go away, whose cache can
// fail, and whose reads can be made to take a while on the fake clock.
class ScriptedCloud : public ForwardingEngine
{
public:
    ScriptedCloud(FakeClock& clock) : ForwardingEngine(clock), m_clock(clock) {}

    bool serverDown = false;
    bool cacheFails = false;
    std::deque<std::chrono::milliseconds> readDurations;  // taken one per read, else instant
    int serverReads = 0;
    int cacheReads = 0;

    QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) override
    {
        const bool fromCache = admit(source);
        const DocumentSnapshot inner = co_await ForwardingEngine::getDocument(reference, Source::Default);
        co_await ClockDelay(m_clock, nextDuration());
        co_return DocumentSnapshot(reference, inner.data(), {false, fromCache});
    }
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override
    {
        const bool fromCache = admit(source);
        const QuerySnapshot inner = co_await ForwardingEngine::getQuery(spec, Source::Default);
        co_await ClockDelay(m_clock, nextDuration());
        co_return QuerySnapshot(shared_from_this(), inner.docs(), {false, fromCache});
    }

private:
    // Counts the read and throws as the client would; true for a cache read.
    bool admit(Source source)
    {
        if (source == Source::Cache) {
            ++cacheReads;
            if (cacheFails)
                throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("cache miss"));
            return true;
        }
        ++serverReads;
        if (serverDown)
            throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("server unreachable"));
        return false;
    }
    std::chrono::milliseconds nextDuration()
    {
        if (readDurations.empty())
            return 0ms;
        const auto duration = readDurations.front();
        readDurations.pop_front();
        return duration;
    }

    FakeClock& m_clock;
};

class TestSafeSnapshots : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<ScriptedCloud> m_cloud;
    std::unique_ptr<AppDatabase> m_database;

    Database cloud() const { return Database(m_cloud); }
    CollectionReference bills() const { return cloud().collection(QStringLiteral("users/s1/bills")); }
    void setTotal(qint64 total)
    {
        awaitTask(bills().doc(QStringLiteral("b1")).set({{QStringLiteral("total"), total}}));
    }
    void advance(std::chrono::milliseconds step)
    {
        m_clock->advance(step);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static qint64 totalOf(const QuerySnapshot& snapshot) { return snapshot.docs().first()[QStringLiteral("total")].toLongLong(); }

private slots:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        m_cloud = std::make_shared<ScriptedCloud>(*m_clock);
        m_database = std::make_unique<AppDatabase>(*m_clock, m_cloud);
        setTotal(1);
    }
    void cleanup()
    {
        m_database.reset();
        m_cloud.reset();
        m_clock.reset();
    }

    void readsOnlyOnceListenedTo()
    {
        const auto stream = safeSnapshots(*m_database, bills());
        advance(10s);
        QCOMPARE(m_cloud->serverReads, 0);
        SnapshotRecorder<QuerySnapshot> recorder(stream);
        advance(0ms);
        QCOMPARE(m_cloud->serverReads, 1);
    }

    void pollsAtOnceThenEveryFiveSeconds()
    {
        SnapshotRecorder<QuerySnapshot> recorder(safeSnapshots(*m_database, bills()));
        advance(0ms);
        QCOMPARE(recorder.values().size(), 1);
        QCOMPARE(totalOf(recorder.values().at(0)), 1);
        QVERIFY(!recorder.values().at(0).metadata().isFromCache);
        setTotal(2);
        advance(4999ms);
        QCOMPARE(recorder.values().size(), 1);
        advance(1ms);
        QCOMPARE(recorder.values().size(), 2);
        QCOMPARE(totalOf(recorder.values().at(1)), 2);
        advance(5s);
        QCOMPARE(recorder.values().size(), 3);   // unchanged data is delivered all the same
        QCOMPARE(m_cloud->serverReads, 3);
        QCOMPARE(m_cloud->cacheReads, 0);
    }

    void fallsBackToTheCacheWhileTheServerIsAway()
    {
        SnapshotRecorder<QuerySnapshot> recorder(safeSnapshots(*m_database, bills()));
        advance(0ms);
        m_cloud->serverDown = true;
        advance(5s);
        QCOMPARE(recorder.values().size(), 2);
        QVERIFY(recorder.values().at(1).metadata().isFromCache);
        QCOMPARE(m_cloud->cacheReads, 1);
        m_cloud->serverDown = false;
        advance(5s);
        QCOMPARE(recorder.values().size(), 3);
        QVERIFY(!recorder.values().at(2).metadata().isFromCache);
        QVERIFY(recorder.errors().isEmpty());
    }

    void failedCacheReadDeliversNothingAndLogs_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("line");
        QTest::newRow("query") << false << "⚠️ Windows Firestore poll error: cache miss";
        QTest::newRow("document") << true << "⚠️ Windows Firestore doc poll error: cache miss";
    }
    void failedCacheReadDeliversNothingAndLogs()
    {
        QFETCH(bool, document);
        QFETCH(QString, line);
        m_cloud->serverDown = true;
        m_cloud->cacheFails = true;
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
        int delivered = 0;
        StreamSubscription subscription;
        if (document) {
            subscription = safeDocSnapshots(*m_database, bills().doc(QStringLiteral("b1")))
                               .listen(nullptr, [&](const DocumentSnapshot&) { ++delivered; });
        } else {
            subscription = safeSnapshots(*m_database, bills()).listen(nullptr, [&](const QuerySnapshot&) { ++delivered; });
        }
        advance(0ms);
        advance(5s);
        QCOMPARE(delivered, 0);
        QCOMPARE(m_cloud->cacheReads, 2);
        subscription.cancel();
    }

    void documentPolls()
    {
        SnapshotRecorder<DocumentSnapshot> recorder(safeDocSnapshots(*m_database, bills().doc(QStringLiteral("b1"))));
        advance(0ms);
        setTotal(7);
        advance(5s);
        QCOMPARE(recorder.values().size(), 2);
        QCOMPARE(recorder.values().at(1)[QStringLiteral("total")].toLongLong(), 7);
    }

    void pauseStopsReadsAndResumeReadsAtOnce()
    {
        SnapshotRecorder<QuerySnapshot> recorder(safeSnapshots(*m_database, bills()));
        advance(0ms);
        recorder.subscription().pause();
        advance(30s);
        QCOMPARE(m_cloud->serverReads, 1);
        recorder.subscription().resume();
        advance(0ms);
        QCOMPARE(m_cloud->serverReads, 2);
        QCOMPARE(recorder.values().size(), 2);
        advance(5s);
        QCOMPARE(m_cloud->serverReads, 3);
    }

    void cancelBeforeTheFirstReadEndsDeliversNothing()
    {
        m_cloud->readDurations = {2s};
        SnapshotRecorder<QuerySnapshot> recorder(safeSnapshots(*m_database, bills()));
        advance(1s);
        recorder.subscription().cancel();
        advance(20s);
        QVERIFY(recorder.values().isEmpty());
        QCOMPARE(m_cloud->serverReads, 1);
        QCOMPARE(m_clock->pendingCalls(), 0);
    }

    void anOvertakenReadIsDropped()
    {
        m_cloud->readDurations = {7s, 1s};
        SnapshotRecorder<QuerySnapshot> recorder(safeSnapshots(*m_database, bills()));
        advance(0ms);
        setTotal(2);
        advance(5s);   // the second read starts while the first still runs
        advance(1s);   // the second answers first
        QCOMPARE(recorder.values().size(), 1);
        QCOMPARE(totalOf(recorder.values().at(0)), 2);
        advance(1s);   // the first, older answer comes last
        QCOMPARE(recorder.values().size(), 1);
        advance(3s);
        QCOMPARE(recorder.values().size(), 2);
        QCOMPARE(totalOf(recorder.values().at(1)), 2);
    }

    void demoListensLive()
    {
        auto demo = m_database->beginDemo();
        const Database database(demo);
        SnapshotRecorder<QuerySnapshot> recorder(safeSnapshots(*m_database, database.collection(QStringLiteral("users/demo_restaurant/bills"))));
        QVERIFY(recorder.waitForValues(1));
        awaitTask(database.doc(QStringLiteral("users/demo_restaurant/bills/b1")).set({{QStringLiteral("total"), 3}}));
        QVERIFY(recorder.waitForValues(2));
        QCOMPARE(m_clock->pendingCalls(), 0);   // no poll timer
        QCOMPARE(m_cloud->serverReads, 0);
    }

    void aPollerMadeBeforeADemoKeepsPolling()
    {
        const auto stream = safeSnapshots(*m_database, bills());
        m_database->beginDemo();
        SnapshotRecorder<QuerySnapshot> recorder(stream);
        advance(0ms);
        QCOMPARE(m_cloud->serverReads, 1);
        QCOMPARE(recorder.values().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSafeSnapshots)
#include "tst_safe_snapshots.moc"
