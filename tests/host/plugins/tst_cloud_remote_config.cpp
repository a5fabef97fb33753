/*
 * Fetches remote config values from a template file served by the local cloud and checks when they
 * become active, when a fetch is skipped and how it fails. The tests share one clock and one state
 * file, so fetches made by earlier instances count for later ones. That is why the clock is moved
 * a full minimum interval ahead before a test that needs a real fetch.
 */
#include "plugins/remote_config/cloud_remote_config.h"
#include "core/async/timeout_error.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

// The remote switches fetched over HTTP from the local cloud's template.
class TestCloudRemoteConfig : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<LocalCloudFixture> m_fixture;
    // Kept to the end: its fetch is still waiting when the test is over.
    std::unique_ptr<CloudRemoteConfig> m_stalled;
    NetworkHttpClient m_http;
    QTemporaryDir m_device;

    QString statePath() const { return m_device.filePath("remote_config.json"); }

    // Replaces the whole template, so a parameter left out of values is gone from it. Each entry
    // is wrapped in the template's form: maintenance_mode "true" becomes {"defaultValue":
    // {"value": "true"}} under its name.
    void publish(const QJsonObject& values)
    {
        QJsonObject parameters;
        for (auto it = values.begin(); it != values.end(); ++it)
            parameters.insert(it.key(), QJsonObject{{"defaultValue", QJsonObject{{"value", it.value()}}}});
        QFile file(m_fixture->cloud.remoteConfigTemplatePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{"parameters", parameters}}).toJson());
    }

    // Builds an instance as an app start would, on the shared state file, with a 10 second fetch
    // timeout, a 3600 second minimum interval and the built-in defaults. An empty fetchUrl means
    // the local cloud's own.
    std::unique_ptr<CloudRemoteConfig> started(const QString& fetchUrl = {})
    {
        auto config = std::make_unique<CloudRemoteConfig>(
            statePath(), QUrl(fetchUrl.isEmpty() ? m_fixture->cloud.remoteConfigFetchUrl() : fetchUrl), m_http, m_clock);
        awaitTask(config->setConfigSettings({std::chrono::seconds(10), std::chrono::seconds(3600)}));
        awaitTask(config->setDefaults({{"maintenance_mode", false}, {"min_app_version", "1.0.0"}}));
        return config;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        m_fixture->cloud.start();
    }

    void templateIsActiveAtTheNextStart()
    {
        {
            auto first = started();
            QCOMPARE(awaitTask(first->fetchAndActivate()), false);   // nothing published yet
            QCOMPARE(first->getString("min_app_version"), QStringLiteral("1.0.0"));
        }
        // Moves past the minimum interval counted from the first fetch; otherwise the next one
        // would be skipped.
        m_clock.advance(std::chrono::seconds(3600));
        publish({{"maintenance_mode", "true"}, {"min_app_version", "2.0.0"}});
        {
            auto second = started();
            // Publishing alone changes nothing: before its fetch, the second start still shows the
            // default.
            QCOMPARE(second->getBool("maintenance_mode"), false);
            QCOMPARE(awaitTask(second->fetchAndActivate()), true);
        }
        auto third = started();
        // The values were activated by the second instance, so there is nothing new to activate,
        // yet the getters below return them from the state file.
        QCOMPARE(awaitTask(third->activate()), false);
        QCOMPARE(third->getBool("maintenance_mode"), true);
        QCOMPARE(third->getString("min_app_version"), QStringLiteral("2.0.0"));

        // Within the minimum interval nothing is fetched again.
        publish({{"maintenance_mode", "false"}});
        QCOMPARE(awaitTask(third->fetchAndActivate()), false);
        QCOMPARE(third->getBool("maintenance_mode"), true);
        // Exactly one interval is enough for the next fetch to go out.
        m_clock.advance(std::chrono::seconds(3600));
        QCOMPARE(awaitTask(third->fetchAndActivate()), true);
        QCOMPARE(third->getBool("maintenance_mode"), false);
    }

    void aRefusedFetchKeepsTheValues()
    {
        // Within the interval of an earlier fetch no request would be sent, and so nothing would
        // be refused.
        m_clock.advance(std::chrono::seconds(3600));
        QString url = m_fixture->cloud.remoteConfigFetchUrl();
        // Replaces everything from "key=" to the end of the URL, leaving the rest of the request
        // valid.
        url.replace(QRegularExpression("key=.*$"), "key=wrong");
        auto config = started(url);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(config->fetchAndActivate()));
    }

    void aFetchEndsAtItsTimeout()
    {
        m_clock.advance(std::chrono::seconds(3600));
        // Accepts the connection but never answers, so only the timeout can end the fetch. Port 0
        // lets the system pick a free one.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        m_stalled = started(QStringLiteral("http://127.0.0.1:%1/v1/projects/p/namespaces/firebase:fetch").arg(silent.serverPort()));
        TaskProbe<bool> probe(m_stalled->fetchAndActivate());
        // The request must be under way before the clock moves, so that the ten seconds fall
        // within the fetch.
        QTRY_VERIFY(silent.hasPendingConnections());
        m_clock.advance(std::chrono::seconds(10));
        QVERIFY(probe.failedWith<TimeoutError>());
    }
};

QTEST_MAIN(TestCloudRemoteConfig)
#include "tst_cloud_remote_config.moc"
