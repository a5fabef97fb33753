#include "plugins/connectivity/network_connectivity.h"
#include "plugins/register_all_plugins.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "support/database_test_support.h"

#include <QtTest>

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;
using Results = QList<ConnectivityResult>;

class TestNetworkConnectivity : public QObject
{
    Q_OBJECT
private slots:
    void reportsMeanConnections_data()
    {
        QTest::addColumn<Reachability>("reachability");
        QTest::addColumn<Medium>("medium");
        QTest::addColumn<Results>("results");
        QTest::newRow("disconnected") << Reachability::Disconnected << Medium::WiFi << Results{ConnectivityResult::none};
        QTest::newRow("online over ethernet") << Reachability::Online << Medium::Ethernet << Results{ConnectivityResult::ethernet};
        QTest::newRow("online over wifi") << Reachability::Online << Medium::WiFi << Results{ConnectivityResult::wifi};
        QTest::newRow("cellular") << Reachability::Online << Medium::Cellular << Results{ConnectivityResult::mobile};
        QTest::newRow("bluetooth") << Reachability::Site << Medium::Bluetooth << Results{ConnectivityResult::bluetooth};
        // A link without internet access is still a connection.
        QTest::newRow("wifi, local only") << Reachability::Local << Medium::WiFi << Results{ConnectivityResult::wifi};
        QTest::newRow("medium unknown") << Reachability::Online << Medium::Unknown << Results{ConnectivityResult::other};
        QTest::newRow("nothing known") << Reachability::Unknown << Medium::Unknown << Results{ConnectivityResult::other};
    }
    void reportsMeanConnections()
    {
        QFETCH(Reachability, reachability);
        QFETCH(Medium, medium);
        QFETCH(Results, results);
        QCOMPARE(NetworkConnectivity::resultsOf(reachability, medium), results);
    }

    void hostRegistersItAndItAnswers()
    {
        PlatformRegistry registry;
        registerAllPlugins(registry);
        auto* connectivity = registry.get<Connectivity>(PluginNames::connectivity);
        QVERIFY(connectivity);
        QCOMPARE(connectivity->objectName(), QStringLiteral("connectivity"));

        // A check made before the host starts the plugins waits for that start, then answers.
        QCoro::Task<Results> early = connectivity->checkConnectivity();
        QCoreApplication::processEvents();
        QVERIFY(!early.isReady());
        startPluginsAfterFirstFrame(registry);
        QVERIFY(!awaitTask(std::move(early)).isEmpty());
        QVERIFY(!awaitTask(connectivity->checkConnectivity()).isEmpty());
    }

    // A check waiting for the start ends when the plugin goes unstarted, once a guard of the
    // plugin kept by its caller reads empty, so nothing waits for ever.
    void aCheckWaitingForTheStartEndsWhenThePluginGoes()
    {
        auto connectivity = std::make_unique<NetworkConnectivity>();
        bool ended = false;
        bool sourceGone = false;
        [](Connectivity& source, bool* ended, bool* sourceGone) -> QCoro::Task<> {
            const QPointer<Connectivity> guarded(&source);
            co_await source.checkConnectivity();
            *sourceGone = !guarded;
            *ended = true;
        }(*connectivity, &ended, &sourceGone);
        QCoreApplication::processEvents();
        QVERIFY(!ended);
        connectivity.reset();
        QVERIFY(ended);
        QVERIFY(sourceGone);
    }
};

QTEST_GUILESS_MAIN(TestNetworkConnectivity)
#include "tst_network_connectivity.moc"
