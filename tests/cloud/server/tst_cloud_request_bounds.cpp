#include "server/local_cloud.h"

#include "support/fake_clock.h"
#include "support/raw_http_client.h"

#include <QCborMap>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// What this process holds in memory now, in bytes.
qint64 residentMemory()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

QByteArray openHead(quint16 port, const QByteArray& path, const QByteArray& extra)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nContent-Type: application/cbor\r\n" + extra + "\r\n";
}

QByteArray anonymousGet(quint16 port)
{
    const QByteArray body = QCborMap{{QStringLiteral("path"), QStringLiteral("users/ownerA/bills/b1")}}.toCborValue().toCbor();
    return rawPost(port, "/v1/store/get", "application/cbor", body);
}

// An address of this machine other machines could reach; empty when it has none.
QString reachableAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && !address.isLinkLocal() && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}

constexpr qint64 mebibyte = 1024 * 1024;

}  // namespace

// Every face of the local cloud bounds a request before it reads it: its size, the time its
// head and body take, and the connections of one client address.
class TestCloudRequestBounds : public QObject
{
    Q_OBJECT

private slots:
    void oversizedBodyRefusedWithoutBeingKept_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::addColumn<qint64>("sent");
        QTest::newRow("declared at 1 GiB") << true << qint64(1024) * mebibyte;
        QTest::newRow("chunked without a length") << false << qint64(256) * mebibyte;
    }

    void oversizedBodyRefusedWithoutBeingKept()
    {
        QFETCH(bool, declared);
        QFETCH(qint64, sent);
        FakeClock clock;
        QTemporaryDir folder;
        LocalCloud cloud({folder.path(), 0, QStringLiteral("asia-south1")}, clock);
        cloud.start();
        {
            RawHttpClient warm(QHostAddress::LocalHost, QHostAddress::LocalHost, cloud.port());
            QVERIFY(warm.connected());
            warm.socket->write(anonymousGet(cloud.port()));
            QVERIFY(QTest::qWaitFor([&] { return warm.status() != 0; }, 10000));
        }
        const qint64 before = residentMemory();

        RawHttpClient client(QHostAddress::LocalHost, QHostAddress::LocalHost, cloud.port());
        QVERIFY(client.connected());
        client.socket->write(openHead(cloud.port(), "/v1/store/commit",
                                  declared ? "Content-Length: " + QByteArray::number(sent) + "\r\n"
                                           : QByteArray("Transfer-Encoding: chunked\r\n")));
        // The body goes as fast as the server takes it, until it answers or the whole is sent.
        const QByteArray piece(mebibyte, 'x');
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        qint64 written = 0;
        const auto feed = [&] {
            while (client.status() == 0 && !client.closed && written < sent && client.socket->bytesToWrite() < 4 * mebibyte) {
                client.socket->write(declared ? piece : chunk);
                written += piece.size();
            }
        };
        QObject::connect(client.socket.get(), &QTcpSocket::bytesWritten, client.socket.get(), feed);
        feed();
        QVERIFY(QTest::qWaitFor([&] { return client.status() != 0; }, 60000));
        QCOMPARE(client.status(), 413);
        QVERIFY2(client.message().contains(QStringLiteral("over the limit of 16777216 bytes")), qPrintable(client.message()));
        QVERIFY(QTest::qWaitFor([&] { return client.closed; }, 10000));
        QVERIFY2(written < sent, "the server read the whole body");
        const qint64 grown = residentMemory() - before;
        QVERIFY2(grown < 80 * mebibyte, qPrintable(QStringLiteral("grew by %1 MiB").arg(grown / mebibyte)));

        // The server goes on answering.
        RawHttpClient after(QHostAddress::LocalHost, QHostAddress::LocalHost, cloud.port());
        QVERIFY(after.connected());
        after.socket->write(anonymousGet(cloud.port()));
        QVERIFY(QTest::qWaitFor([&] { return after.status() != 0; }, 10000));
        QCOMPARE(after.status(), 403);
    }

    void slowRequestsClosedWhileOthersAreServed()
    {
        FakeClock clock;
        QTemporaryDir folder;
        LocalCloud::Options options{folder.path(), 0, QStringLiteral("asia-south1")};
        options.loopbackBounds.headTimeout = std::chrono::milliseconds(1500);
        LocalCloud cloud(options, clock);
        cloud.start();
        const quint16 port = cloud.port();

        // 180 heads that never end, 20 bodies that come a few bytes at a time.
        std::vector<std::unique_ptr<RawHttpClient>> slow;
        for (int i = 0; i < 200; ++i) {
            slow.push_back(std::make_unique<RawHttpClient>(QHostAddress::LocalHost, QHostAddress::LocalHost, port));
            QVERIFY(slow.back()->connected());
            slow.back()->socket->write(i < 180 ? openHead(port, "/v1/store/get", {}).chopped(4)
                                               : openHead(port, "/v1/store/get", "Content-Length: 100000\r\n") + "0123456789");
        }
        QElapsedTimer elapsed;
        elapsed.start();

        RawHttpClient quiet(QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress::LocalHost, port);
        QVERIFY(quiet.connected());
        quiet.socket->write(anonymousGet(port));
        QVERIFY(QTest::qWaitFor([&] { return quiet.status() != 0; }, 10000));
        // Anonymous: the store's own refusal, which is an answer.
        QCOMPARE(quiet.status(), 403);
        QVERIFY(elapsed.elapsed() < 1500);
        QVERIFY(std::none_of(slow.begin(), slow.end(), [](const auto& client) { return client->closed; }));

        const auto allClosed = [&] {
            return std::all_of(slow.begin(), slow.end(), [](const auto& client) { return client->closed; });
        };
        QVERIFY(QTest::qWaitFor(allClosed, 8000));
        QVERIFY2(elapsed.elapsed() < 6000, qPrintable(QString::number(elapsed.elapsed())));
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(slow[i]->status(), 408);
            QVERIFY2(slow[i]->message().contains(i < 180 ? QStringLiteral("head did not come") : QStringLiteral("body came slower")),
                     qPrintable(slow[i]->message()));
        }
    }

    void connectionsOfOneAddressCapped()
    {
        FakeClock clock;
        QTemporaryDir folder;
        LocalCloud::Options options{folder.path(), 0, QStringLiteral("asia-south1")};
        options.loopbackBounds.connectionsPerClient = 4;
        LocalCloud cloud(options, clock);
        cloud.start();
        const quint16 port = cloud.port();

        std::vector<std::unique_ptr<RawHttpClient>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<RawHttpClient>(QHostAddress::LocalHost, QHostAddress::LocalHost, port));
            QVERIFY(held.back()->connected());
        }
        RawHttpClient over(QHostAddress::LocalHost, QHostAddress::LocalHost, port);
        QVERIFY(over.connected());
        over.socket->write(anonymousGet(port));
        QVERIFY(QTest::qWaitFor([&] { return over.status() != 0; }, 10000));
        QCOMPARE(over.status(), 429);
        QCOMPARE(over.message(), QStringLiteral("Too many connections from this address; close some and try again."));
        QVERIFY(QTest::qWaitFor([&] { return over.closed; }, 10000));

        // Another address is served; so is this one once it closes one.
        RawHttpClient other(QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress::LocalHost, port);
        QVERIFY(other.connected());
        other.socket->write(anonymousGet(port));
        QVERIFY(QTest::qWaitFor([&] { return other.status() != 0; }, 10000));
        QCOMPARE(other.status(), 403);
        held.front()->socket->disconnectFromHost();
        QTest::qWait(200);
        RawHttpClient again(QHostAddress::LocalHost, QHostAddress::LocalHost, port);
        QVERIFY(again.connected());
        again.socket->write(anonymousGet(port));
        QVERIFY(QTest::qWaitFor([&] { return again.status() != 0; }, 10000));
        QCOMPARE(again.status(), 403);
    }

    void guestFaceIsTheTightest()
    {
        const QString address = reachableAddress();
        if (address.isEmpty())
            QSKIP("This machine has no network address besides loopback");
        FakeClock clock;
        QTemporaryDir folder;
        LocalCloud cloud({folder.path(), 0, QStringLiteral("asia-south1")}, clock);
        cloud.start();
        cloud.openToNetwork(address);
        const quint16 guestPort = cloud.networkFace()->guestPort;

        // Two MiB: taken on this machine's face, over the guest pages' limit.
        const QByteArray declared = "Content-Length: " + QByteArray::number(2 * mebibyte) + "\r\n";
        const QHostAddress face(address);
        RawHttpClient guest(face, face, guestPort);
        QVERIFY(guest.connected());
        guest.socket->write(openHead(guestPort, "/v1/store/commit", declared));
        QVERIFY(QTest::qWaitFor([&] { return guest.status() != 0; }, 10000));
        QCOMPARE(guest.status(), 413);
        QVERIFY2(guest.message().contains(QStringLiteral("over the limit of 1048576 bytes")), qPrintable(guest.message()));

        RawHttpClient local(QHostAddress::LocalHost, QHostAddress::LocalHost, cloud.port());
        QVERIFY(local.connected());
        local.socket->write(openHead(cloud.port(), "/v1/store/commit", declared));
        QTest::qWait(300);
        QCOMPARE(local.status(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCloudRequestBounds)
#include "tst_cloud_request_bounds.moc"
