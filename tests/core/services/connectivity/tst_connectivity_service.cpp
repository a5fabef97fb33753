/*
 * Checks how the connectivity service turns the platform's reports into online or offline, and how
 * the providers pass that on. Each case builds its own harness, sets what the fake platform will
 * report, and starts the service with initialize. Later changes are pushed through the fake and
 * read back from the service, its status stream or the watched providers. What the fake should
 * report at the start must be set before initialize, which reads it.
 */
#include "app/app_context_parts.h"
#include "core/services/connectivity/connectivity_providers.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/memory_key_value_store.h"

#include <QTest>

using Results = QList<ConnectivityResult>;

namespace {
// Members are built in the order they stand, so clock and device must come before the context,
// which is given both of them.
struct Harness
{
    FakeClock clock;
    MemoryKeyValueStore device;
    AppContext context{{clock, device, {}}};
    FakeConnectivity platform;

    ConnectivityService& service() { return context.connectivity(); }
};
}

class TestConnectivityService : public QObject
{
    Q_OBJECT
private slots:
    // The service is never started here, so online is its state before any answer, and the zero
    // checks show that reading it asks the platform nothing.
    void onlineUntilThePlatformAnswers()
    {
        Harness h;
        QVERIFY(h.service().isOnline());
        QVERIFY(!h.service().isOffline());
        QCOMPARE(h.platform.checks, 0);
    }

    void anyConnectionIsOnline_data()
    {
        QTest::addColumn<Results>("results");
        QTest::addColumn<bool>("online");
        QTest::newRow("wifi") << Results{ConnectivityResult::wifi} << true;
        QTest::newRow("ethernet") << Results{ConnectivityResult::ethernet} << true;
        QTest::newRow("mobile") << Results{ConnectivityResult::mobile} << true;
        QTest::newRow("vpn") << Results{ConnectivityResult::vpn} << true;
        QTest::newRow("bluetooth") << Results{ConnectivityResult::bluetooth} << true;
        QTest::newRow("other") << Results{ConnectivityResult::other} << true;
        QTest::newRow("vpn over wifi") << Results{ConnectivityResult::wifi, ConnectivityResult::vpn} << true;
        QTest::newRow("none") << Results{ConnectivityResult::none} << false;
        // An empty report counts as offline, the same as an explicit none.
        QTest::newRow("nothing reported") << Results{} << false;
    }
    void anyConnectionIsOnline()
    {
        QFETCH(Results, results);
        QFETCH(bool, online);
        Harness h;
        h.platform.results = results;
        awaitTask(h.service().initialize(h.platform));
        QCOMPARE(h.service().isOnline(), online);
        QCOMPARE(h.service().isOffline(), !online);
        QCOMPARE(h.service().currentStatus(), online ? ConnectivityStatus::online : ConnectivityStatus::offline);
    }

    void followsEveryReportAndRepeatsTheSameStatus()
    {
        Harness h;
        // Listening starts before initialize, so the status from the start is the first recorded
        // value.
        SnapshotRecorder<ConnectivityStatus> recorder(h.service().statusStream());
        awaitTask(h.service().initialize(h.platform));
        h.platform.change({ConnectivityResult::none});
        h.platform.change({ConnectivityResult::none});
        h.platform.change({ConnectivityResult::ethernet});
        QVERIFY(recorder.waitForValues(4));
        // Two reports of none give two offline values: the stream does not drop repeats. The first
        // online comes from the start, the last from ethernet.
        QCOMPARE(recorder.values(), (QList<ConnectivityStatus>{ConnectivityStatus::online, ConnectivityStatus::offline,
                                                              ConnectivityStatus::offline, ConnectivityStatus::online}));
        QVERIFY(h.service().isOnline());
    }

    void aFailingPlatformLeavesTheStatusOnline()
    {
        Harness h;
        h.platform.checkFails = true;
        // A report of none would read as offline if it were used, so staying online shows that the
        // failed start took nothing from it.
        h.platform.results = {ConnectivityResult::none};
        SnapshotRecorder<ConnectivityStatus> recorder(h.service().statusStream());
        QVERIFY(errorOfStd([&] { awaitTask(h.service().initialize(h.platform)); }));
        h.platform.change({ConnectivityResult::none});   // not followed: the start failed
        // Gives a queued status the chance to arrive before the recorder is checked for being
        // empty.
        QCoreApplication::processEvents();
        QVERIFY(h.service().isOnline());
        QVERIFY(recorder.values().isEmpty());
    }

    void isOnlineIsTrueUntilAValueArrivesAfterItListened()
    {
        Harness h;
        h.platform.results = {ConnectivityResult::none};
        awaitTask(h.service().initialize(h.platform));
        QVERIFY(h.service().isOffline());
        auto online = h.context.providers().watch<IsOnlineProvider>();
        auto connectivity = h.context.providers().watch<ConnectivityProvider>();
        QCoreApplication::processEvents();
        QVERIFY(!connectivity->hasValue());   // the start-up report came before it listened
        QCOMPARE(online->value(), true);
        // The service is offline already, so the provider turns false only because a repeated
        // status is still sent on.
        h.platform.change({ConnectivityResult::none});
        // The value reaches the provider through the event loop, so the check retries until it
        // arrives or times out.
        QTRY_COMPARE(online->value(), false);
        h.platform.change({ConnectivityResult::wifi});
        QTRY_COMPARE(online->value(), true);
    }

private:
    template <typename Call>
    static bool errorOfStd(Call&& call)
    {
        // Only errors derived from std::exception count. Anything else passes through and fails
        // the test.
        try {
            call();
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }
};

QTEST_GUILESS_MAIN(TestConnectivityService)
#include "tst_connectivity_service.moc"
