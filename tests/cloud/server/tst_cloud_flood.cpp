#include "server/client_limiter.h"
#include "server/local_cloud.h"

#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/raw_http_client.h"

#include <QCborMap>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// One raw HTTP call on a connection of its own from `from`, answered or not.
struct RawCall : RawHttpClient
{
    RawCall(const QHostAddress& from, quint16 port, const QByteArray& request)
        : RawHttpClient(from, QHostAddress::LocalHost, port, request)
    {
    }
};

QByteArray storeGet(quint16 port)
{
    const QByteArray body = QCborMap{{QStringLiteral("path"), QStringLiteral("users/ownerA/bills/b1")}}.toCborValue().toCbor();
    return "POST /v1/store/get HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nContent-Type: application/cbor\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

}  // namespace

// A client that floods the local cloud is slowed and partly refused; the server goes on
// serving it and everyone else.
class TestCloudFlood : public QObject
{
    Q_OBJECT

private slots:
    void turnsAreGivenInOrderAndTheExcessRefused()
    {
        ClientLimiter limiter({2, 2});
        std::vector<std::optional<std::optional<ClientLimiter::Turn>>> results(6);
        const auto take = [&](int index, QByteArray client) {
            QCoro::connect(limiter.take(std::move(client)), &m_anchor,
                           [&results, index](std::optional<ClientLimiter::Turn> turn) { results[index].emplace(std::move(turn)); });
        };
        for (int i = 0; i < 5; ++i)
            take(i, "10.0.0.1");
        take(5, "10.0.0.2");
        const auto state = [&] {
            QList<int> list;
            for (const auto& result : results)
                list.append(!result ? 0 : *result ? 1 : -1);
            return list;
        };
        // Two served, two waiting, the fifth refused; another address is served at once.
        QCOMPARE(state(), (QList<int>{1, 1, 0, 0, -1, 1}));
        QCOMPARE(limiter.waitingOf("10.0.0.1"), 2);

        results[0].reset();   // the first is done: the third goes, in its order
        QCOMPARE(state(), (QList<int>{0, 1, 1, 0, -1, 1}));
        results[1].reset();
        results[2].reset();
        QCOMPARE(state(), (QList<int>{0, 0, 0, 1, -1, 1}));
        QCOMPARE(limiter.waitingOf("10.0.0.1"), 0);
        // With room again, a new request is served at once.
        take(4, "10.0.0.1");
        QCOMPARE(state(), (QList<int>{0, 0, 0, 1, 1, 1}));
    }

    void floodIsSlowedWhileOthersAreServed()
    {
        FakeClock clock;
        QTemporaryDir folder;
        LocalCloud::Options options{folder.path(), 0, QStringLiteral("asia-south1")};
        options.requestLimits = {2, 8};
        LocalCloud cloud(options, clock);
        cloud.start();
        const quint16 port = cloud.port();
        const QByteArray request = storeGet(port);

        std::vector<std::unique_ptr<RawCall>> flood;
        for (int i = 0; i < 400; ++i)
            flood.push_back(std::make_unique<RawCall>(QHostAddress::LocalHost, port, request));
        // Another machine's client, as far as the server can tell.
        RawCall quiet(QHostAddress(QStringLiteral("127.0.0.2")), port, request);

        const auto answered = [&] {
            return std::all_of(flood.begin(), flood.end(), [](const auto& call) { return call->status() != 0; });
        };
        QVERIFY(QTest::qWaitFor(answered, 60000));
        QVERIFY(QTest::qWaitFor([&] { return quiet.status() != 0; }, 10000));
        // Anonymous: the store refuses to read for it, which is an answer of the store.
        QCOMPARE(quiet.status(), 403);
        int refused = 0;
        for (const auto& call : flood) {
            QVERIFY2(call->status() == 403 || call->status() == 429, call->answer.left(200).constData());
            refused += call->status() == 429 ? 1 : 0;
        }
        QVERIFY(refused > 0);
        QVERIFY(refused < 400);

        // The flood over, the same address is served again.
        RawCall after(QHostAddress::LocalHost, port, request);
        QVERIFY(QTest::qWaitFor([&] { return after.status() != 0; }, 10000));
        QCOMPARE(after.status(), 403);
    }

private:
    QObject m_anchor;
};

QTEST_GUILESS_MAIN(TestCloudFlood)
#include "tst_cloud_flood.moc"
