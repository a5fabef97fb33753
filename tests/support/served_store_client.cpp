#include "cloud_database.h"
#include "network_store_link.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/utils/clock.h"
#include "joined_cloud.h"
#include "network_http_client.h"

#include "core/config/pairing_code.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>
#include <QWebSocket>
#include <cstdio>
#include <unistd.h>

// A headless till for the two-program tests: the cloud database client with a cache of its own
// over the network link to a served store of record, signed in with the ID token it is given,
// its paths in the owner's tree. Arguments: origin, ID token, cache file, owner uid. An origin that
// is a pairing code joins that machine first over TLS, as a joining program does: "joined" once
// it did, "refused <why>" and exit status 3 when it would not. Commands on stdin, one a line:
//   listen <collection>      reports "seen <collection>/<id> <n>" for each document the store
//                            confirmed (no pending write), whenever a snapshot shows it
//   write <collection>/<id> <n>
//   writes <count> <collection>   <count> documents n = 0…, each with the collection's tally
//                            ("tallies/<collection>") raised by one in the same batch
// Every write says "queued <n>" once it is in the cache and the queue, "done <n>" once the
// store acknowledged it.
namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<> writeOne(Database database, QString root, QString path, qint64 n, bool tally)
{
    WriteBatch batch = database.batch();
    batch.set(database.doc(root + path), {{"n", n}});
    if (tally) {
        const QString collection = path.section(QLatin1Char('/'), 0, 0);
        batch.set(database.doc(root + QStringLiteral("tallies/") + collection),
                  {{"count", AppFieldValue::increment(database, 1)}}, SetOptions::merged());
    }
    QCoro::Task<> commit = batch.commit();
    say(QStringLiteral("queued %1").arg(n));
    try {
        co_await std::move(commit);
        say(QStringLiteral("done %1").arg(n));
    } catch (const std::exception& error) {
        say(QStringLiteral("rejected %1 %2").arg(n).arg(QString::fromUtf8(error.what())));
    }
}

struct JoinOutcome
{
    std::optional<JoinedCloud> joined;
    QString refusal;
};

QCoro::Task<JoinOutcome> tryJoin(QString code, NetworkHttpClient& http)
{
    JoinOutcome outcome;
    try {
        outcome.joined = co_await JoinedCloud::join(std::move(code), http);
    } catch (const JoinError& error) {
        outcome.refusal = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: served_store_client <origin> <id token> <cache file> <owner uid>\n");
        return 2;
    }
    const QString token = arguments.at(2);
    const QString root = QStringLiteral("users/") + arguments.at(4) + QLatin1Char('/');
    NetworkHttpClient http;
    QUrl origin(arguments.at(1));
    if (PairingCode::parse(arguments.at(1))) {
        const JoinOutcome outcome = QCoro::waitFor(tryJoin(arguments.at(1), http));
        if (!outcome.joined) {
            say(QStringLiteral("refused ") + outcome.refusal);
            return 3;
        }
        origin = outcome.joined->origin;
        say(QStringLiteral("joined"));
    }
    auto network = std::make_shared<NetworkStoreLink>(
        origin, http, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, Clock::system());
    PinnedNetworkAccess& pins = http.access();
    network->setChannelSetUp([&pins](QWebSocket& socket, const QUrl& url) { pins.guard(socket, url); });
    const Database database(CloudDatabase::open(arguments.at(3), network, Clock::system()));
    std::vector<StreamSubscription> listens;

    const auto run = [&](const QStringList& words) {
        const QString command = words.value(0);
        if (command == QLatin1String("listen")) {
            const QString collection = words.value(1);
            listens.push_back(database.collection(root + collection).snapshots(true).listen(
                nullptr, [collection](const QuerySnapshot& snapshot) {
                    for (const DocumentSnapshot& document : snapshot.docs()) {
                        if (!document.metadata().hasPendingWrites)
                            say(QStringLiteral("seen %1/%2 %3")
                                    .arg(collection, document.id(), document.get("n").toString()));
                    }
                }));
        } else if (command == QLatin1String("write")) {
            writeOne(database, root, words.value(1), words.value(2).toLongLong(), false);
        } else if (command == QLatin1String("writes")) {
            const int count = words.value(1).toInt();
            const QString collection = words.value(2);
            for (int n = 0; n < count; ++n)
                writeOne(database, root, QStringLiteral("%1/w%2").arg(collection).arg(n, 5, 10, QLatin1Char('0')), n, true);
        }
    };
    QByteArray typed;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        typed.append(buffer, got);
        qsizetype end;
        while ((end = typed.indexOf('\n')) >= 0) {
            run(QString::fromUtf8(typed.left(end)).split(QLatin1Char(' '), Qt::SkipEmptyParts));
            typed.remove(0, end + 1);
        }
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
