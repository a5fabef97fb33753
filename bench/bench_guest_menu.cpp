// The guest menu page of a 300-product store from the local cloud, 8 clients at once sending
// 1,000 requests in all, beside the same bytes as a static page from that cloud (a stored object
// read by its public address, straight from its file) and from a bare Qt HttpServer on its own
// thread, to the same 8 clients. Prints median and p99 in milliseconds and the ratio.
#include "network_http_client.h"
#include "round_figures.h"
#include "server_on_thread.h"
#include "server/local_cloud.h"
#include "storage/object_storage.h"
#include "store/document_store_thread.h"

#include "core/utils/clock.h"
#include "support/database_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int clients = 8;
constexpr int requests = 1000;
constexpr int products = 300;

// One client's share of the requests, one after another, each timed.
QCoro::Task<> oneClient(HttpClient& http, QUrl url, int count, std::vector<double>& times)
{
    for (int i = 0; i < count; ++i) {
        HttpRequest request{url};
        QElapsedTimer timer;
        timer.start();
        const HttpResponse reply = co_await http.get(std::move(request));
        if (reply.status != 200)
            std::abort();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
}

RoundFigures underLoad(std::vector<std::unique_ptr<NetworkHttpClient>>& http, const QUrl& url)
{
    std::vector<std::vector<double>> times(clients);
    std::vector<QCoro::Task<>> running;
    for (int c = 0; c < clients; ++c)
        running.push_back(oneClient(*http[c], url, requests / clients, times[c]));
    for (QCoro::Task<>& task : running)
        awaitTask(std::move(task));
    std::vector<double> all;
    for (const std::vector<double>& one : times)
        all.insert(all.end(), one.begin(), one.end());
    return figuresOf(std::move(all));
}

void print(const char* what, RoundFigures ours, const char* peerName, RoundFigures peer)
{
    std::printf("%-30s median %8.3f ms  p99 %8.3f ms | %-24s median %8.3f ms  p99 %8.3f ms | x%.2f\n", what,
                ours.median, ours.p99, peerName, peer.median, peer.p99, ours.median / peer.median);
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    LocalCloud cloud({folder.path(), 0, QStringLiteral("asia-south1")}, Clock::system());
    cloud.start();

    const QString store = QStringLiteral("users/hotel_bench");
    CommitRequest seed;
    seed.writes.append(WriteOperation::set(store, {{"shopName", "Bench Kitchen"}, {"qrMenuTemplate", "heritage"}}, {}));
    const QStringList categories{"Starters", "Mains", "Breads", "Rice & Biryani", "Desserts", "Beverages"};
    for (int i = 0; i < products; ++i)
        seed.writes.append(WriteOperation::set(
            store + QStringLiteral("/products/p%1").arg(i, 3, 10, QLatin1Char('0')),
            {{"name", QStringLiteral("Dish %1").arg(i)}, {"price", 100.0 + i},
             {"category", categories[i % categories.size()]}, {"descriptionEn", "Freshly prepared, house spices."},
             {"dietaryTag", i % 2 ? "veg" : "nonVeg"}},
            {}));
    awaitTask(cloud.store()->commit(seed));

    std::vector<std::unique_ptr<NetworkHttpClient>> http;
    for (int c = 0; c < clients; ++c)
        http.push_back(std::make_unique<NetworkHttpClient>());
    const QUrl menu(cloud.origin() + QStringLiteral("/menu/hotel_bench"));
    const HttpResponse page = awaitTask(http[0]->get(HttpRequest{menu}));
    if (page.status != 200)
        std::abort();
    const QByteArray bytes = page.body;

    // The same bytes stored with server authority where anyone may read them; the server's
    // thread has opened its storage by now (it answered the page).
    const QString object = QStringLiteral("downloads/bench/menu.html");
    ObjectStorage(QDir(cloud.folder()).filePath(QStringLiteral("storage")), Clock::system())
        .put(cloud.storageBucket(), object, bytes, QStringLiteral("text/html; charset=utf-8"), {}, {});
    const QUrl stored(cloud.origin() + QStringLiteral("/v0/b/") + cloud.storageBucket() + QStringLiteral("/o/")
                      + QString::fromLatin1(QUrl::toPercentEncoding(object)) + QStringLiteral("?alt=media"));
    if (awaitTask(http[0]->get(HttpRequest{stored})).body != bytes)
        std::abort();

    ServerOnThread peer([bytes](std::unique_ptr<QObject>& holder) {
        auto server = std::make_unique<QHttpServer>();
        server->route("/static", [bytes] { return QHttpServerResponse("text/html; charset=utf-8", bytes); });
        const quint16 port = server->listen(QHostAddress::LocalHost, 0);
        holder = std::move(server);
        return port;
    });
    const QUrl still(QStringLiteral("http://127.0.0.1:%1/static").arg(peer.port()));

    // Warm every connection on both servers.
    underLoad(http, menu);
    underLoad(http, still);
    const RoundFigures served = underLoad(http, menu);
    const RoundFigures fromCloud = underLoad(http, stored);
    const RoundFigures fixed = underLoad(http, still);
    std::printf("menu page: %d products, %lld bytes; %d clients, %d requests each way\n", products,
                static_cast<long long>(bytes.size()), clients, requests);
    print("guest menu page", served, "static, same cloud", fromCloud);
    print("guest menu page", served, "static, bare Qt server", fixed);
    return 0;
}
