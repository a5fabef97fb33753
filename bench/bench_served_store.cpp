// The store of record served by the local cloud, reached over the network link as a till on
// another machine reaches it (the serving cloud on threads of its own, as in its own program),
// each figure beside its floor in the same run: 10,000 bill writes
// in batches of 500 through the cloud database client over the network link, over the
// in-process link and into raw SQLite (target: the network link at least half the in-process
// link's rate); and the time from a write on one client to the snapshot on another client that
// holds 200 open listens (median, p99), beside a bare WebSocket echo on this machine and the
// store's own commit (target: p99 within 3 × the echo's p99 plus the commit's p99). With an
// argument, only that part: `writes` or `latency`.
#include "bench_bill.h"
#include "cloud_database.h"
#include "network_store_link.h"
#include "raw_bill_store.h"
#include "server_on_thread.h"

#include "network_http_client.h"
#include "store/document_store_thread.h"

#include "core/data/db/database.h"
#include "core/utils/clock.h"
#include "support/database_test_support.h"
#include "support/served_store_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using BenchBill::bill;

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// Runs the event loop until `done`, woken by each event rather than polling on a sleep (as
// QTest::qWaitFor does), so a wait costs no more than what it waits for.
template <typename Done>
bool waitUntil(Done done, int timeoutMillis)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (timer.elapsed() > timeoutMillis)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The served store's local cloud made and run on a thread of its own.
class ServedOnThread
{
public:
    ServedOnThread()
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        there([this] { m_served = std::make_unique<ServedStoreFixture>(Clock::system()); });
    }
    ~ServedOnThread()
    {
        there([this] { m_served.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs `work` on the cloud's thread and waits for it.
    void there(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }
    ServedStoreFixture& served() { return *m_served; }
    QString idTokenFor(const QString& uid, const QString& email)
    {
        QString token;
        there([&] { token = m_served->idTokenFor(uid, email); });
        return token;
    }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<ServedStoreFixture> m_served;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// A client of the served store, signed in as the owner of the bills' tree.
struct NetworkClient
{
    NetworkClient(const QUrl& origin, const QString& folder, const QString& token)
        : link(std::make_shared<NetworkStoreLink>(
              origin, http, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, Clock::system())),
          database(CloudDatabase::open(folder + "/cache.sqlite", link, Clock::system()))
    {
    }
    NetworkHttpClient http;
    std::shared_ptr<NetworkStoreLink> link;
    Database database;
};

double writeRate(const Database& database)
{
    constexpr int writes = 10000;
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < writes; start += 500) {
        WriteBatch batch = database.batch();
        for (int n = start; n < start + 500; ++n)
            batch.set(database.doc(benchBillPath(n)), bill(n));
        batch.commit();
    }
    awaitTask(database.waitForPendingWrites());
    return writes / seconds(timer);
}

void benchWrites()
{
    double network = 0;
    {
        QTemporaryDir folder;
        ServedOnThread cloud;
        NetworkClient client(cloud.served().origin(), folder.path(), cloud.idTokenFor("u1", "u1@quelmo.test"));
        network = writeRate(client.database);
    }
    double inProcess = 0;
    {
        QTemporaryDir folder;
        auto store = std::make_shared<DocumentStoreThread>(folder.path() + "/store.sqlite", Clock::system());
        const Database database(CloudDatabase::open(folder.path() + "/cache.sqlite", store, Clock::system()));
        inProcess = writeRate(database);
    }
    QTemporaryDir folder;
    RawStore raw(folder.path() + "/raw.sqlite");
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < 10000; start += 500)
        raw.write(start, 500);
    const double rawRate = 10000 / seconds(timer);
    const double ratio = network / inProcess;
    std::printf("10,000 bill writes, batches of 500: network link %.0f writes/s   in-process link %.0f writes/s   "
                "raw SQLite %.0f writes/s   network/in-process %.2f   target: at least 0.50, %s\n",
                network, inProcess, rawRate, ratio, ratio >= 0.5 ? "met" : "MISSED");
}

// Echoes every binary frame on a thread of its own, as the cloud's server answers on its own.
quint16 startEcho(std::unique_ptr<QObject>& holder)
{
    auto server = std::make_unique<QWebSocketServer>(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    server->listen(QHostAddress::LocalHost, 0);
    QWebSocketServer* shown = server.get();
    QObject::connect(shown, &QWebSocketServer::newConnection, shown, [shown] {
        QWebSocket* socket = shown->nextPendingConnection();
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                         [socket](const QByteArray& frame) { socket->sendBinaryMessage(frame); });
    });
    const quint16 port = server->serverPort();
    holder = std::move(server);
    return port;
}

std::vector<double> echoMillis(int rounds)
{
    ServerOnThread echo(startEcho);
    QWebSocket socket;
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(echo.port())));
    waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
    const QByteArray frame = DocumentCodec::encode(bill(1));
    std::vector<double> millis;
    bool back = false;
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket, [&back] { back = true; });
    for (int round = 0; round < rounds; ++round) {
        back = false;
        QElapsedTimer timer;
        timer.start();
        socket.sendBinaryMessage(frame);
        waitUntil([&] { return back; }, 10000);
        millis.push_back(timer.nsecsElapsed() / 1e6);
    }
    return millis;
}

void benchLatency()
{
    constexpr int listens = 200;
    constexpr int rounds = 200;
    QTemporaryDir folderA;
    QTemporaryDir folderB;
    ServedOnThread cloud;
    const QString token = cloud.idTokenFor("u1", "u1@quelmo.test");
    NetworkClient writer(cloud.served().origin(), folderA.path(), token);
    NetworkClient reader(cloud.served().origin(), folderB.path(), token);
    // Every follow of the reader open on the store's channel, not only read once over HTTP.
    int followsCurrent = 0;
    QObject::connect(reader.link.get(), &NetworkStoreLink::followCurrent, [&followsCurrent] { ++followsCurrent; });
    for (int n = 0; n < listens; ++n)
        writer.database.doc(benchBillPath(n)).set(bill(n));
    awaitTask(writer.database.waitForPendingWrites());

    // 199 listens the writes never touch, and the one they do; -1: the first snapshot of the
    // measured one from the store, before any round.
    int current = 0;
    qint64 seen = -2;
    struct Subscriptions
    {
        std::vector<StreamSubscription> all;
        ~Subscriptions()
        {
            for (StreamSubscription& subscription : all)
                subscription.cancel();
        }
    } subscriptions;
    // With metadata changes: a listen shown from the cache first turns current with the same data.
    for (int n = 1; n < listens; ++n)
        subscriptions.all.push_back(reader.database.doc(benchBillPath(n)).snapshots(true).listen(
            nullptr, [&current, counted = false](const DocumentSnapshot& snapshot) mutable {
                if (!counted && !snapshot.metadata().isFromCache) {
                    counted = true;
                    ++current;
                }
            }));
    subscriptions.all.push_back(reader.database.doc(benchBillPath(0)).snapshots(true).listen(nullptr, [&](const DocumentSnapshot& snapshot) {
        if (!snapshot.metadata().isFromCache)
            seen = snapshot.data()->contains("round") ? snapshot.get("round").toLongLong() : -1;
    }));
    if (!waitUntil([&] { return current >= listens - 1 && seen == -1 && followsCurrent >= listens; }, 60000)) {
        std::printf("commit to snapshot: the listens never became current (%d of %d read from the store, %d of %d "
                    "followed on the channel, the measured one %s)\n",
                    current, listens - 1, followsCurrent, listens, seen == -1 ? "read" : "not read");
        return;
    }

    std::vector<double> millis;
    for (int round = 0; round < rounds; ++round) {
        QVariantMap data = bill(0);
        data.insert("round", qint64(round));
        QElapsedTimer timer;
        timer.start();
        writer.database.doc(benchBillPath(0)).set(data);
        if (!waitUntil([&] { return seen == round; }, 10000)) {
            std::printf("commit to snapshot: round %d never reached the other client\n", round);
            return;
        }
        millis.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::vector<double> commits;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const CommitRequest one{QString(), {WriteOperation::set(QStringLiteral("users/u1/bills/commit"), bill(round), {})}, {}};
        cloud.there([&] { awaitTask(cloud.served().cloud().store()->commit(one)); });
        commits.push_back(timer.nsecsElapsed() / 1e6);
    }
    const std::vector<double> echo = echoMillis(rounds);
    const double p99 = percentile(millis, 0.99);
    const double bound = 3 * percentile(echo, 0.99) + percentile(commits, 0.99);
    std::printf("commit on one client to the snapshot on another (%d open listens): median %.2f ms, p99 %.2f ms   "
                "bare WebSocket echo: median %.3f ms, p99 %.3f ms   the store's commit: median %.2f ms, p99 %.2f ms   "
                "target: p99 within %.2f ms, %s\n",
                listens, percentile(millis, 0.5), p99, percentile(echo, 0.5), percentile(echo, 0.99),
                percentile(commits, 0.5), percentile(commits, 0.99), bound, p99 <= bound ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* only = argc > 1 ? argv[1] : nullptr;
    if (!only || std::strcmp(only, "writes") == 0)
        benchWrites();
    if (!only || std::strcmp(only, "latency") == 0)
        benchLatency();
    return 0;
}
