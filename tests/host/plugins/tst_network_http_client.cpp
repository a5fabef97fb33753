#include "plugins/http/network_http_client.h"
#include "support/database_test_support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

std::optional<HttpTransportError::Kind> transportErrorOf(QCoro::Task<HttpResponse> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const HttpTransportError& error) {
        return error.kind();
    }
    return std::nullopt;
}

}

class TestNetworkHttpClient : public QObject
{
    Q_OBJECT
private slots:
    // A client destroyed, or closed, with a call in flight ends that call as cancelled at once,
    // so whoever awaits it goes on instead of waiting for ever; a closed one ends every later
    // call the same way.
    void aCallInFlightEndsWithItsClient_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<bool>("closed");
        for (const bool closed : {false, true}) {
            const char* how = closed ? "closed" : "destroyed";
            QTest::addRow("%s, no answer yet", how) << QByteArray() << false << closed;
            QTest::addRow("%s, half an answer", how)
                << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789") << false << closed;
            QTest::addRow("%s, half a streamed answer", how)
                << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789") << true << closed;
        }
    }
    void aCallInFlightEndsWithItsClient()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, streamed);
        QFETCH(bool, closed);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray asked;
        QTcpSocket* peer = nullptr;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [&] {
                asked += peer->readAll();
                if (asked.contains("\r\n\r\n"))
                    peer->write(answer);
            });
        });

        auto client = std::make_unique<NetworkHttpClient>();
        const HttpRequest request{QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(server.serverPort()))};
        QByteArray received;
        QCoro::Task<HttpResponse> call = streamed
            ? client->getStreamed(request, [&received](const QByteArray& chunk) { received += chunk; })
            : client->get(request);
        QTRY_VERIFY(asked.contains("GET /slow"));
        if (!answer.isEmpty())
            QTRY_COMPARE(peer->bytesToWrite(), 0);
        if (streamed)
            QTRY_COMPARE(received, QByteArray("0123456789"));
        QVERIFY(!call.isReady());

        if (closed)
            client->close();
        else
            client.reset();
        QVERIFY(call.isReady());
        QCOMPARE(transportErrorOf(std::move(call)), std::optional(HttpTransportError::Kind::Cancelled));
        if (closed)
            QCOMPARE(transportErrorOf(client->get(request)), std::optional(HttpTransportError::Kind::Cancelled));
    }
};

QTEST_MAIN(TestNetworkHttpClient)
#include "tst_network_http_client.moc"
