// The store of record served by the local cloud, reached over the network link as a till on
// another machine reaches it (the serving cloud on threads of its own, and each till's client on
// a thread of its own, as each is a program of its own), each figure beside its floor in the
// same run: 10,000 bill writes in batches of 500 through the cloud database client over the
// network link, over the in-process link and into raw SQLite (target: the network link at least
// half the in-process link's rate); and the time from a write on one client to the snapshot on
// another client that holds 200 open listens (median, p99), beside a bare WebSocket echo on this
// machine and the store's own commit (target: p99 within 3 × the echo's p99 plus the commit's
// p99). With an argument, only that part: `writes` or `latency`.
#include "bench_bill.h"
#include "cloud_database.h"
#include "network_store_link.h"
#include "raw_bill_store.h"
#include "server_on_thread.h"
#include "served_on_thread.h"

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
#include <atomic>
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

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

double writeRate(const Database& database)
{
    constexpr int writes = 10000;
    // One write before the clock starts, as a till has made before its first bill: the link is
    // up (the network link's channel open) and the store has read its caller's facts once.
    database.doc(benchBillPath(writes)).set(bill(writes));
    awaitTask(database.waitForPendingWrites());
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

double networkWriteRate()
{
    QTemporaryDir folder;
    ServedOnThread cloud;
    NetworkClient client(cloud.served().origin(), folder.path(), cloud.idTokenFor("u1", "u1@quelmo.test"));
    return writeRate(client.database);
}

double inProcessWriteRate()
{
    QTemporaryDir folder;
    auto store = std::make_shared<DocumentStoreThread>(folder.path() + "/store.sqlite", Clock::system());
    const Database database(CloudDatabase::open(folder.path() + "/cache.sqlite", store, Clock::system()));
    return writeRate(database);
}

double rawWriteRate()
{
    QTemporaryDir folder;
    RawStore raw(folder.path() + "/raw.sqlite");
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < 10000; start += 500)
        raw.write(start, 500);
    return 10000 / seconds(timer);
}

// Each kind measured in turn, three times over, and the medians compared: a machine whose speed
// swings between runs, and the first run's heap growing from cold, bear on all three alike.
void benchWrites()
{
    constexpr int turns = 3;
    std::vector<double> network;
    std::vector<double> inProcess;
    std::vector<double> raw;
    for (int turn = 0; turn < turns; ++turn) {
        network.push_back(networkWriteRate());
        inProcess.push_back(inProcessWriteRate());
        raw.push_back(rawWriteRate());
    }
    const double ratio = percentile(network, 0.5) / percentile(inProcess, 0.5);
    std::printf("10,000 bill writes, batches of 500 (medians of %d turns): network link %.0f writes/s   in-process link "
                "%.0f writes/s   raw SQLite %.0f writes/s   network/in-process %.2f   target: at least 0.50, %s\n",
                turns, percentile(network, 0.5), percentile(inProcess, 0.5), percentile(raw, 0.5), ratio,
                ratio >= 0.5 ? "met" : "MISSED");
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
    // Of 200 rounds the p99 is the second slowest, one stray pause on either side of the
    // comparison; of 1,000 it is the tenth, and steady from run to run.
    constexpr int rounds = 1000;
    QTemporaryDir folderA;
    QTemporaryDir folderB;
    ServedOnThread cloud;
    const QString token = cloud.idTokenFor("u1", "u1@quelmo.test");
    NetworkClient writer(cloud.served().origin(), folderA.path(), token);
    for (int n = 0; n < listens; ++n)
        writer.database.doc(benchBillPath(n)).set(bill(n));
    awaitTask(writer.database.waitForPendingWrites());

    // The other till, a program of its own: its client on a thread of its own, where its
    // snapshots come. 199 listens the writes never touch, and the one they do; -1: the first
    // snapshot of the measured one from the store, before any round.
    struct Reader
    {
        Reader(const QUrl& origin, const QString& folder, const QString& token) : client(origin, folder, token) {}
        ~Reader()
        {
            for (StreamSubscription& subscription : subscriptions)
                subscription.cancel();
        }
        NetworkClient client;
        // Made on the reader's thread: the listens' snapshots are taken there.
        QObject context;
        std::vector<StreamSubscription> subscriptions;
        std::atomic<int> current = 0;
        std::atomic<int> followsCurrent = 0;   // open on the store's channel, not only read over HTTP
        std::atomic<qint64> seenAt = 0;        // when the measured listen's last snapshot came
        std::atomic<qint64> seen = -2;
    };
    QElapsedTimer clock;
    clock.start();
    // Wakes this thread, which waits for the reader's snapshots.
    const auto wake = [] { QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection); };
    OnThread<Reader> reader([&] {
        auto made = std::make_unique<Reader>(cloud.served().origin(), folderB.path(), token);
        Reader* shown = made.get();
        QObject::connect(shown->client.link.get(), &NetworkStoreLink::followCurrent, [shown, wake] {
            ++shown->followsCurrent;
            wake();
        });
        // With metadata changes: a listen shown from the cache first turns current with the same data.
        for (int n = 1; n < listens; ++n)
            shown->subscriptions.push_back(shown->client.database.doc(benchBillPath(n)).snapshots(true).listen(
                &shown->context, [shown, wake, counted = false](const DocumentSnapshot& snapshot) mutable {
                    if (!counted && !snapshot.metadata().isFromCache) {
                        counted = true;
                        ++shown->current;
                        wake();
                    }
                }));
        shown->subscriptions.push_back(shown->client.database.doc(benchBillPath(0)).snapshots(true).listen(
            &shown->context, [shown, wake, &clock](const DocumentSnapshot& snapshot) {
                if (snapshot.metadata().isFromCache)
                    return;
                shown->seenAt = clock.nsecsElapsed();
                shown->seen = snapshot.data()->contains("round") ? snapshot.get("round").toLongLong() : -1;
                wake();
            }));
        return made;
    });
    Reader& other = reader.object();
    if (!waitUntil([&] { return other.current >= listens - 1 && other.seen == -1 && other.followsCurrent >= listens; },
                   60000)) {
        std::printf("commit to snapshot: the listens never became current (%d of %d read from the store, %d of %d "
                    "followed on the channel, the measured one %s)\n",
                    other.current.load(), listens - 1, other.followsCurrent.load(), listens,
                    other.seen == -1 ? "read" : "not read");
        return;
    }

    // Round 0 before the clock starts, as the writes' first one: the first change of a listened
    // document takes paths that the later ones find warm.
    std::vector<double> millis;
    for (int round = 0; round <= rounds; ++round) {
        QVariantMap data = bill(0);
        data.insert("round", qint64(round));
        const qint64 started = clock.nsecsElapsed();
        writer.database.doc(benchBillPath(0)).set(data);
        if (!waitUntil([&] { return other.seen == round; }, 10000)) {
            std::printf("commit to snapshot: round %d never reached the other client\n", round);
            return;
        }
        if (round > 0)
            millis.push_back((other.seenAt - started) / 1e6);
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
    // The p98 beside it: the p99 here sits on the stalls of the logs' copies back (about one
    // round in seventy), so the two together tell whether the body or the tail moved.
    std::printf("commit on one client to the snapshot on another (%d open listens): median %.2f ms, p98 %.2f ms, p99 %.2f ms   "
                "bare WebSocket echo: median %.3f ms, p99 %.3f ms   the store's commit: median %.2f ms, p99 %.2f ms   "
                "target: p99 within %.2f ms, %s\n",
                listens, percentile(millis, 0.5), percentile(millis, 0.98), p99, percentile(echo, 0.5), percentile(echo, 0.99),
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
