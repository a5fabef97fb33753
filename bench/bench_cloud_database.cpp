// The cloud database client over the embedded store of record on its own thread, as the host
// runs it, each figure beside the same work on raw SQLite in the same run (the floor): 10,000
// bill writes in batches of 1 and of 500 (target: batches of 500 at least 0.7 of the floor's
// rate), a createdAt range query ordered and limited to 100 on 100,000 bills (target: under
// 5 ms median) and its first read, which makes the field index (target: under 1 s), and opening
// a cache of 100,000 documents after a restart; and opening a live store of 100,000 bills and
// 2,000 products in the running program, from "Open" in the store list to the first frame of
// its till with the whole product grid (target: under 1 s). With an argument, only that part:
// `writes` (both batch sizes), `batches` (batches of 500 alone, as a profile takes them),
// `reads` or `store`.
#include "bench_bill.h"
#include "raw_bill_store.h"
#include "cloud_database.h"
#include "host/live_store_app.h"

#include "store/document_store_thread.h"
#include "store/document_codec.h"

#include "core/data/db/database.h"
#include "core/utils/clock.h"
#include "support/database_test_support.h"
#include "core/data/app_database.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

using BenchBill::bill;
using BenchBill::minuteMicros;
using BenchBill::startMicros;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

struct Client
{
    explicit Client(const QString& folder)
        : store(std::make_shared<DocumentStoreThread>(folder + "/store.sqlite", Clock::system())),
          database(CloudDatabase::open(folder + "/cache.sqlite", store, Clock::system()))
    {
    }
    std::shared_ptr<DocumentStoreThread> store;
    Database database;
};

void writeBills(const Database& database, int first, int count, int batchSize)
{
    for (int start = first; start < first + count; start += batchSize) {
        if (batchSize == 1) {
            database.doc(benchBillPath(start)).set(bill(start));
            continue;
        }
        WriteBatch batch = database.batch();
        for (int n = start; n < start + batchSize; ++n)
            batch.set(database.doc(benchBillPath(n)), bill(n));
        batch.commit();
    }
    awaitTask(database.waitForPendingWrites());
}

void benchWrites(int batchSize)
{
    constexpr int writes = 10000;
    QTemporaryDir folder;
    Client client(folder.path());
    QElapsedTimer timer;
    timer.start();
    writeBills(client.database, 0, writes, batchSize);
    const double clientRate = writes / seconds(timer);

    RawStore raw(folder.path() + "/raw.sqlite");
    timer.restart();
    for (int start = 0; start < writes; start += batchSize)
        raw.write(start, batchSize);
    const double rawRate = writes / seconds(timer);
    std::printf("10,000 bill writes, batches of %d: client %.0f writes/s (cache, queue, store of record, "
                "acknowledged)   raw SQLite %.0f writes/s   ratio %.2f%s\n",
                batchSize, clientRate, rawRate, clientRate / rawRate,
                batchSize == 500 ? (clientRate >= 0.7 * rawRate ? "   target: at least 0.70, met" : "   target: at least 0.70, MISSED")
                                 : "");
}

void benchRangeAndOpen()
{
    constexpr int bills = 100000;
    QTemporaryDir folder;
    auto client = std::make_unique<Client>(folder.path());
    writeBills(client->database, 0, bills, 500);
    RawStore raw(folder.path() + "/raw.sqlite");
    for (int start = 0; start < bills; start += 500)
        raw.write(start, 500);

    // A day of bills in the middle, newest first, the first page.
    const qint64 from = startMicros + 50000 * minuteMicros;
    const qint64 to = from + 24 * 60 * minuteMicros;
    const Query page = client->database.collection("users/u1/bills")
                           .where("createdAt", FilterOperator::IsGreaterThanOrEqualTo,
                                  QVariant::fromValue(Timestamp::fromMicroseconds(from)))
                           .where("createdAt", FilterOperator::IsLessThanOrEqualTo,
                                  QVariant::fromValue(Timestamp::fromMicroseconds(to)))
                           .orderBy("createdAt", true)
                           .limit(100);
    QElapsedTimer timer;
    timer.start();
    awaitTask(page.get(Source::Cache));
    const double firstCacheMillis = seconds(timer) * 1000;
    timer.restart();
    awaitTask(page.get(Source::Server));
    const double firstServerMillis = seconds(timer) * 1000;
    std::vector<double> cache, server, floor;
    for (int run = 0; run < 50; ++run) {
        timer.restart();
        const QuerySnapshot fromCache = awaitTask(page.get(Source::Cache));
        cache.push_back(seconds(timer) * 1000);
        timer.restart();
        const QuerySnapshot fromServer = awaitTask(page.get(Source::Server));
        server.push_back(seconds(timer) * 1000);
        timer.restart();
        const int rawFound = raw.range(from, to);
        floor.push_back(seconds(timer) * 1000);
        if (fromCache.size() != 100 || fromServer.size() != 100 || rawFound != 100)
            std::printf("range query: unexpected sizes %lld %lld %d\n", static_cast<long long>(fromCache.size()),
                        static_cast<long long>(fromServer.size()), rawFound);
    }
    std::printf("range query on 100,000 bills (createdAt range, orderBy, limit 100): cache %.2f ms median, "
                "server read %.2f ms median   raw SQLite %.2f ms median   target: under 5 ms%s\n",
                median(cache), median(server), median(floor), median(cache) < 5 ? ", met" : ", MISSED");
    const bool indexMet = std::max(firstCacheMillis, firstServerMillis) < 1000;
    std::printf("range query: the first read, which makes the field index over 100,000 bills, %.0f ms in the cache, "
                "%.0f ms in the store   target: under 1 s, %s\n",
                firstCacheMillis, firstServerMillis, indexMet ? "met" : "MISSED");

    std::vector<double> opens, rawOpens;
    for (int run = 0; run < 5; ++run) {
        client.reset();
        auto store = std::make_shared<DocumentStoreThread>(folder.path() + "/store.sqlite", Clock::system());
        timer.restart();
        const auto reopened = CloudDatabase::open(folder.path() + "/cache.sqlite", store, Clock::system());
        opens.push_back(seconds(timer) * 1000);
        if (awaitTask(reopened->count(QuerySpec{"users/u1/bills", false, {}, {}, std::nullopt, nullptr}, Source::Cache)) != bills)
            std::printf("open: the cache lost documents\n");

        timer.restart();
        sqlite3* db = nullptr;
        sqlite3_open((folder.path() + "/raw.sqlite").toUtf8().constData(), &db);
        sqlite3_exec(db, "SELECT count(*) FROM bills", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        rawOpens.push_back(seconds(timer) * 1000);
    }
    std::printf("opening a cache of 100,000 documents after a restart: %.1f ms median"
                "   raw SQLite open and count %.1f ms median\n",
                median(opens), median(rawOpens));
}

// Bills and products added to the live store of record in commits of 500: `bills` bench bills,
// and copies of its catalogue until it holds `products` products. Answers how many products
// the till's grid shows: the available ones of the whole catalogue.
int fillLiveStore(LiveStoreApp& live, int bills, int products)
{
    const QString base = live.storePath();
    CommitRequest request;
    const auto flush = [&live, &request] {
        if (request.writes.isEmpty())
            return;
        awaitTask(live.store().commit(std::exchange(request, CommitRequest())));
    };
    for (int n = 0; n < bills; ++n) {
        request.writes.append(WriteOperation::set(base + QStringLiteral("/bills/b%1").arg(n, 6, 10, QLatin1Char('0')),
                                                  bill(n), SetOptions()));
        if (request.writes.size() == 500)
            flush();
    }
    QuerySpec catalogue;
    catalogue.path = base + "/products";
    const QList<StoredDocument> seeded = awaitTask(live.store().runQuery(catalogue));
    for (qsizetype n = seeded.size(); n < products; ++n) {
        QVariantMap product = seeded.at(n % seeded.size()).data;
        const QString id = QStringLiteral("bench%1").arg(n, 4, 10, QLatin1Char('0'));
        product.insert(QStringLiteral("id"), id);
        product.insert(QStringLiteral("name"), product.value(QStringLiteral("name")).toString() + QLatin1Char(' ') + QString::number(n));
        request.writes.append(WriteOperation::set(base + QStringLiteral("/products/") + id, product, SetOptions()));
        if (request.writes.size() == 500)
            flush();
    }
    flush();
    // The device's cache has taken in every bill as the store changed. A store and a device that
    // have sold these bills have read them by date before: both indexes on the bills' time are
    // made (the range line above times making them).
    QuerySpec byTime;
    byTime.path = base + "/bills";
    byTime.orderings = {FieldOrdering{FieldPath(QStringLiteral("createdAt")), true}};
    byTime.limit = 1;
    awaitTask(live.store().runQuery(byTime));
    awaitTask(live.client().getQuery(byTime, Source::Cache));
    QuerySpec listed;
    listed.path = base + "/products";
    const QList<StoredDocument> all = awaitTask(live.store().runQuery(listed));
    return int(std::count_if(all.begin(), all.end(), [](const StoredDocument& product) {
        return product.data.value(QStringLiteral("isAvailable"), true).toBool();
    }));
}

QQuickItem* usable(QQuickView* view, const QString& name)
{
    QQuickItem* item = findItem(view, name);
    return item && item->isVisible() && item->isEnabled() ? item : nullptr;
}

// From "Open" in the store list (or the list opening the only store by itself, when it is
// first) to the frame after the till's grid holds every product it shows; negative when it
// never showed.
double openLiveStore(int bills, int products)
{
    LiveStoreApp live;
    const int shownProducts = fillLiveStore(live, bills, products);
    if (!live.app().start())
        return -1;
    QQuickView* view = live.app().view();
    const auto location = [&live] { return live.app().router().location(); };
    std::optional<QElapsedTimer> opened;
    bool framed = false;
    bool gridDone = false;
    QObject::connect(view, &QQuickWindow::frameSwapped, view, [&] {
        if (gridDone)
            framed = true;
    });
    const bool shown = QTest::qWaitFor([&] {
        if (!opened) {
            QQuickItem* open = findItem(view, QStringLiteral("openButton"));
            if (open && open->isVisible() && open->property("text").toString().isEmpty()) {
                opened.emplace();   // the list opened it by itself
                opened->start();
            } else if (open && open->isVisible() && open->isEnabled()) {
                opened.emplace();
                opened->start();
                QMetaObject::invokeMethod(open, "clicked");
            }
            return false;
        }
        if (!gridDone && location() == QStringLiteral("/billing")) {
            QQuickItem* grid = usable(view, QStringLiteral("productGrid"));
            if (grid && grid->property("count").toInt() == shownProducts) {
                gridDone = true;
                view->update();
            }
        }
        return framed;
    }, 120000);
    const double millis = shown ? opened->nsecsElapsed() / 1e6 : -1;
    if (shown) {
        // The bill list's first page is in the cache by then.
        const Database database = live.app().context()->database().database();
        const Query firstPage = database.collection(live.storePath() + "/bills").orderBy("createdAt", true).limit(50);
        const QuerySnapshot page = awaitTask(firstPage.get(Source::Cache));
        if (page.size() != 50)
            std::printf("opening a live store: the bill list's first page held %lld bills\n",
                        static_cast<long long>(page.size()));
    }
    return millis;
}

constexpr auto liveStoreChild = "--open-live-store";
constexpr int liveBills = 100000;
constexpr int liveProducts = 2000;

// Each open in a program of its own, as a user starts it.
void benchLiveStoreOpen()
{
    std::vector<double> opens;
    for (int run = 0; run < 3; ++run) {
        // The program's own log stays out of the figures; the child's remarks come before its time.
        QProcess child;
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(liveStoreChild)});
        child.waitForFinished(300000);
        QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        const double millis = lines.takeLast().toDouble();
        for (const QByteArray& remark : lines)
            std::printf("%s\n", remark.constData());
        if (child.exitCode() != 0 || millis <= 0) {
            std::printf("opening a live store: the till never showed its products\n");
            return;
        }
        opens.push_back(millis);
    }
    std::printf("opening a live store of 100,000 bills and 2,000 products, \"Open\" to the till's first frame: "
                "%.0f ms median, %.0f ms max   target: under 1 s, %s\n",
                median(opens), *std::max_element(opens.begin(), opens.end()), median(opens) < 1000 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    // The program's window draws off screen, its data folders in a folder of this run.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    QGuiApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == liveStoreChild) {
        const double millis = openLiveStore(liveBills, liveProducts);
        std::printf("%.1f\n", millis);
        std::fflush(stdout);
        std::_Exit(millis > 0 ? 0 : 1);
    }
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!part.isEmpty() && part != "writes" && part != "batches" && part != "reads" && part != "store") {
        std::fprintf(stderr, "usage: %s [writes|batches|reads|store]\n", argv[0]);
        return 2;
    }
    if (part.isEmpty() || part == "writes")
        benchWrites(1);
    if (part.isEmpty() || part == "writes" || part == "batches")
        benchWrites(500);
    if (part.isEmpty() || part == "reads")
        benchRangeAndOpen();
    if (part.isEmpty() || part == "store")
        benchLiveStoreOpen();
    return 0;
}
