#include "server/local_cloud.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QFile>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

QString startErrorOf(LocalCloud& cloud)
{
    try {
        cloud.start();
    } catch (const LocalCloudStartError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// What the server answers to bytes written straight to its socket.
QByteArray rawExchange(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray answer;
    static const QRegularExpression length(QStringLiteral("content-length: *(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    while (socket.waitForReadyRead(5000)) {
        answer += socket.readAll();
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        const QRegularExpressionMatch match = length.match(QString::fromLatin1(answer.left(headEnd)));
        if (headEnd >= 0 && match.hasMatch() && answer.size() >= headEnd + 4 + match.captured(1).toInt())
            break;
    }
    return answer;
}

}

// The local cloud's server: its port, its address and what it answers before any service.
class TestLocalCloudServer : public QObject
{
    Q_OBJECT

    FakeClock m_clock;

private slots:
    void keepsItsPortAcrossRestarts()
    {
        QTemporaryDir folder;
        quint16 first = 0;
        {
            LocalCloud cloud({folder.path(), 0, "asia-south1"}, m_clock);
            cloud.start();
            first = cloud.port();
            QVERIFY(first != 0);
            QCOMPARE(cloud.origin(), QStringLiteral("http://127.0.0.1:%1").arg(first));
        }
        QVERIFY(QFile::exists(LocalCloud::portFilePath(folder.filePath("local_cloud"))));
        LocalCloud again({folder.path(), 0, "asia-south1"}, m_clock);
        again.start();
        QCOMPARE(again.port(), first);
    }

    void aSetPortWins()
    {
        QTemporaryDir folder;
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 chosen = probe.serverPort();
        probe.close();
        LocalCloud cloud({folder.path(), chosen, "asia-south1"}, m_clock);
        cloud.start();
        QCOMPARE(cloud.port(), chosen);
    }

    void aTakenPortIsAStartError_data()
    {
        QTest::addColumn<bool>("setInSettings");
        QTest::addColumn<QString>("named");
        QTest::newRow("set port") << true << "set in cloud.localPort";
        QTest::newRow("kept port") << false << "set cloud.localPort to use another";
    }

    void aTakenPortIsAStartError()
    {
        QFETCH(bool, setInSettings);
        QFETCH(QString, named);
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
        const quint16 taken = squatter.serverPort();
        QTemporaryDir folder;
        if (!setInSettings) {
            QVERIFY(QDir().mkpath(folder.filePath("local_cloud")));
            QFile kept(LocalCloud::portFilePath(folder.filePath("local_cloud")));
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write(QByteArray::number(taken));
        }
        LocalCloud cloud({folder.path(), quint16(setInSettings ? taken : 0), "asia-south1"}, m_clock);
        const QString error = startErrorOf(cloud);
        QVERIFY2(error.contains(QStringLiteral("127.0.0.1 port %1").arg(taken)), qPrintable(error));
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY(!cloud.isRunning());
    }

    void refusesWhatItDoesNotServe_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("errorText");
        const QByteArray call = "POST /functions/asia-south1/echo HTTP/1.1\r\nHost: %HOST%\r\n"
                                "Content-Type: application/json\r\nContent-Length: %LEN%\r\n\r\n";
        QTest::newRow("another host name") << QByteArray("GET / HTTP/1.1\r\nHost: evil.example\r\n\r\n") << QByteArray("421")
                                           << QByteArray("This server answers only as 127.0.0.1:");
        QTest::newRow("localhost by name") << QByteArray("GET / HTTP/1.1\r\nHost: localhost:%PORT%\r\n\r\n")
                                           << QByteArray("421") << QByteArray("answers only as");
        QTest::newRow("unknown path") << QByteArray("GET /nowhere HTTP/1.1\r\nHost: %HOST%\r\n\r\n") << QByteArray("404")
                                      << QByteArray("Not found");
        QTest::newRow("function by GET") << QByteArray("GET /functions/asia-south1/echo HTTP/1.1\r\nHost: %HOST%\r\n\r\n")
                                         << QByteArray("400") << QByteArray("called with POST");
        QTest::newRow("other region") << QByteArray(call).replace("asia-south1", "us-central1") + "%BODY%{\"data\":{}}"
                                      << QByteArray("404") << QByteArray("No such function");
        QTest::newRow("malformed JSON") << call + "%BODY%{\"data\":" << QByteArray("400") << QByteArray("JSON object");
        QTest::newRow("not an object") << call + "%BODY%[1,2]" << QByteArray("400") << QByteArray("JSON object");
        QTest::newRow("no data key") << call + "%BODY%{\"date\":{}}" << QByteArray("400") << QByteArray("\\\"data\\\"");
        QTest::newRow("not a bearer token") << QByteArray(call).replace("Content-Type", "Authorization: Basic eDp5\r\nContent-Type")
                                                   + "%BODY%{\"data\":{}}"
                                            << QByteArray("401") << QByteArray("UNAUTHENTICATED");
    }

    void refusesWhatItDoesNotServe()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, errorText);
        LocalCloudFixture fixture(m_clock);
        int calls = 0;
        fixture.cloud.functions().add({"echo", {}, {}}, [&calls](FunctionCall call, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            ++calls;
            co_return call.data;
        });
        fixture.cloud.start();
        const QByteArray host = "127.0.0.1:" + QByteArray::number(fixture.cloud.port());
        const qsizetype bodyAt = request.indexOf("%BODY%");
        if (bodyAt >= 0) {
            const QByteArray body = request.mid(bodyAt + 6);
            request = request.left(bodyAt).replace("%LEN%", QByteArray::number(body.size())) + body;
        }
        request.replace("%HOST%", host).replace("%PORT%", QByteArray::number(fixture.cloud.port()));
        const QByteArray answer = rawExchange(fixture.cloud.port(), request);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
        QVERIFY2(answer.contains(errorText), answer.constData());
        QVERIFY2(!answer.toLower().contains("access-control-allow"), answer.constData());
        QCOMPARE(calls, 0);
    }

    void answersACallWithItsResult()
    {
        LocalCloudFixture fixture(m_clock);
        fixture.cloud.functions().add({"echo", {}, {}}, [](FunctionCall call, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            co_return call.data;
        });
        fixture.cloud.start();
        NetworkHttpClient http;
        // A call naming another site's page is refused (tst_cloud_cross_site); the app names none.
        HttpRequest request{QUrl(fixture.functionsBaseUrl() + "/echo")};
        const HttpResponse response = awaitTask(http.postJson(request, QJsonObject{{"data", QJsonObject{{"n", 1}}}}));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray(R"({"result":{"n":1}})"));
        QVERIFY(response.header("Access-Control-Allow-Origin").isEmpty());
    }
};

QTEST_MAIN(TestLocalCloudServer)
#include "tst_local_cloud_server.moc"
