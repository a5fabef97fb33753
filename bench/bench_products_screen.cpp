// The products screen over 5,000 products, half with English and half with Hindi names: one
// keystroke of the search, and a new list of 5,000 arriving, each to the page shown (its 20 rows
// applied to the list model). Beside them, in the same run, the floor: one case-insensitive
// contains over every product's name, barcode and category. Median and 99th percentile.
//
// Then the catalogue at scale: 20,000 products on the cloud engine (the store of record on a
// thread of its own, as the embedded store runs), the products screen open: a poll whose answer
// did not change, one product changed by another till (as the store tells of it, then the poll
// that brings it to the list), and opening the QR menu page. Each prints the time from the store's
// answer (the page's opening) until the screen stands, the taking of the answer included,
// beside a linear scan of the 20,000 records, with the longest stall of the UI thread in that
// time (goal: under 50 ms) and the process's peak resident memory so far (goal: under 1 GB).
#include "cloud_database.h"
#include "signed_in_till.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/providers/record_list_model.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/menu/models/menu_preview.h"
#include "features/menu/screens/qr_menu_screen_model.h"
#include "features/products/models/catalogue_search.h"
#include "features/products/providers/products_provider.h"
#include "features/products/screens/products_web_screen_model.h"
#include "models/product_model.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/page_window.h"
#include "support/test_link.h"

#include <QFile>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <vector>

namespace {

constexpr int productCount = 5000;
constexpr int rounds = 300;

QList<ProductModel> menu(int generation)
{
    static const QStringList hindi{"पनीर टिक्का", "दाल मखनी", "मसाला चाय", "आलू पराठा", "गुलाब जामुन", "वेज बिरयानी"};
    QList<ProductModel> products;
    products.reserve(productCount);
    for (int i = 0; i < productCount; ++i) {
        ProductModel product;
        product.id = QStringLiteral("products_%1").arg(i, 4, 10, QLatin1Char('0'));
        product.name = i % 2 ? QStringLiteral("Menu Item %1").arg(i + 1) : hindi.at(i % hindi.size()) + QStringLiteral(" %1").arg(i);
        product.price = 40 + (i + generation) % 300;
        product.stock = 100 - generation;
        product.barcode = QStringLiteral("89012%1").arg(i, 6, 10, QLatin1Char('0'));
        product.category = QStringLiteral("Category %1").arg(i % 12);
        products.append(product);
    }
    return products;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

template <typename Work>
double timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e3;
}

void print(const char* what, std::vector<double> micros)
{
    std::printf("%-40s median %8.1f us   p99 %8.1f us\n", what, percentile(micros, 0.5), percentile(micros, 0.99));
}

}

// The most memory the process has held resident so far (its high-water mark), in MB.
double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Runs `start` from the event loop, then the loop until `done` holds and the thread pool is
// idle, noting the longest time the UI thread went without turning (a 1 ms timer measures it),
// `start` included. The time is until `done`.
struct Settled
{
    double millis = 0;
    double longestStall = 0;
};

template <typename Done>
Settled settle(const std::function<void()>& start, Done done, int limitMs = 600000)
{
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    ticker.start(1);
    if (start)
        QTimer::singleShot(0, start);
    double doneAt = -1;
    while (timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (doneAt < 0 && done())
            doneAt = double(timer.nsecsElapsed()) / 1e6;
        // Whatever the answer set off on the thread pool and the loop is done with too.
        if (doneAt >= 0 && QThreadPool::globalInstance()->activeThreadCount() == 0 &&
            double(timer.nsecsElapsed()) / 1e6 > doneAt + 200)
            break;
    }
    longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
    return {doneAt, longest};
}

template <typename Work>
double floorOf(Work work)
{
    std::vector<double> runs;
    for (int round = 0; round < 20; ++round)
        runs.push_back(timed(work) / 1e3);
    return percentile(runs, 0.5);
}

void printAtScale(const char* what, const Settled& settled, double floorMillis)
{
    std::printf("%-44s %9.1f ms   longest UI stall %7.1f ms (floor 50)   peak RSS %7.1f MB (floor 1024)\n", what,
                settled.millis, settled.longestStall, peakResidentMegabytes());
    std::printf("  floor: linear scan of the 20,000 records %9.2f ms\n", floorMillis);
}

constexpr int atScale = 20000;

QVariantMap productDocument(int i, double price)
{
    QVariantMap data;
    data.insert("name", QStringLiteral("Dish %1").arg(i, 5, 10, QLatin1Char('0')));
    data.insert("price", price);
    data.insert("stock", qint64(50));
    data.insert("unit", QStringLiteral("piece"));
    data.insert("category", QStringLiteral("Category %1").arg(i % 40));
    data.insert("isAvailable", true);
    data.insert("showInQrMenu", true);
    // As every stored product has them: a document without them reads its times from the clock,
    // and so would differ on every poll.
    data.insert("createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(1797304564000000)));
    data.insert("updatedAt", QVariant::fromValue(Timestamp::fromMicroseconds(1797304564000000)));
    return data;
}

void catalogueAtScale()
{
    QTemporaryDir folder;
    FakeClock clock(Timestamp::fromMicroseconds(1797304564000000));
    auto store = std::make_shared<DocumentStoreThread>(folder.path() + "/store.sqlite", clock);
    auto linkA = std::make_shared<TestLink>(store, clock);
    auto linkB = std::make_shared<TestLink>(store, clock);
    SignedInTill a(clock, CloudDatabase::open(folder.path() + "/a.sqlite", linkA, clock), "owner1", "store1");
    SignedInTill b(clock, CloudDatabase::open(folder.path() + "/b.sqlite", linkB, clock), "owner1", "store1");
    const Database other = b.context.database().database();
    awaitTask(other.doc("users/store1").set({{"shopName", "Bench"}, {"ownerUid", "owner1"}}));
    for (int start = 0; start < atScale; start += 500) {
        WriteBatch batch = other.batch();
        for (int i = start; i < start + 500; ++i)
            batch.set(other.doc(QStringLiteral("users/store1/products/p%1").arg(i, 5, 10, QLatin1Char('0'))),
                      productDocument(i, 100));
        awaitTask(batch.commit());
    }
    awaitTask(other.waitForPendingWrites());

    ProductsWebScreenModel screen(a.context.services(), {});
    ProviderHandle<ProductsProvider> list = a.context.providers().watch<ProductsProvider>();
    const Settled opened = settle({}, [&] { return list->hasValue() && list->value().size() == atScale; });
    const QList<ProductModel> products = list->value();
    // Each record copied, so comparing walks all 20,000 rather than finding one shared list.
    QList<ProductModel> copy;
    copy.reserve(products.size());
    for (const ProductModel& product : products)
        copy.append(product);
    qsizetype sink = 0;
    const double compareFloor = floorOf([&] { sink += products == copy ? 1 : 0; });
    std::printf("catalogue at scale, %d products on the cloud engine\n", atScale);
    printAtScale("first list to the products screen", opened, compareFloor);

    int changes = 0;
    QObject::connect(list.get(), &ProviderBase::changed, [&] { ++changes; });
    // The poll's answer held until it has come, then taken within the measured time.
    const auto pollAnswered = [&] {
        linkA->holdQueryAnswers();
        clock.advance(std::chrono::milliseconds(5000));
        settle({}, [&] { return linkA->heldQueryAnswers() > 0; }, 60000);
    };
    const auto release = [&] { linkA->releaseQueryAnswers(); };

    pollAnswered();
    const Settled unchanged = settle(release, [] { return true; });
    printAtScale("a poll with no change", unchanged, compareFloor);
    std::printf("  the list's readers told of it: %d times (goal 0)\n", changes);

    const auto changedShown = [&] {
        for (const ProductModel& product : list->value())
            if (product.id == QLatin1String("p12345"))
                return product.price == 180.0;
        return false;
    };
    // The other till's change reaches this till's cache as the store tells of it, and its list
    // with the next poll.
    const Settled told = settle(
        [&] { awaitTask(other.doc(QStringLiteral("users/store1/products/p12345")).update({{"price", 180.0}})); },
        [] { return true; });
    printAtScale("another till's change told by the store", told, compareFloor);
    pollAnswered();
    const Settled oneChange = settle(release, changedShown);
    printAtScale("a poll with one product changed", oneChange, compareFloor);

    const double groupFloor = floorOf([&] { sink += MenuPreview::groups(products).size(); });
    // As opening the store from the list leaves it chosen, and listed as the till's own (this
    // till has no sign-in of its own to list it).
    awaitTask(a.context.offlineStorage().preferences()->setString(QStringLiteral("last_hotel_id"), QStringLiteral("store1")));
    HotelInfo listed;
    listed.id = QStringLiteral("store1");
    listed.name = QStringLiteral("Bench");
    ProviderHandle<NewlyCreatedHotelsProvider> stores = a.context.providers().watch<NewlyCreatedHotelsProvider>();
    stores->add(listed);
    // The page made within the measured time: its model reads the list as it attaches.
    std::optional<PageWindow> qrMenu;
    QrMenuScreenModel* menu = nullptr;
    const auto open = [&] {
        qrMenu.emplace(a.context, QUrl(QStringLiteral("qrc:/qt/qml/features/menu/screens/QrMenuScreen.qml")), QSize(1280, 800));
        menu = qrMenu->model<QrMenuScreenModel>();
    };
    const Settled qrOpened = settle(open, [&] { return menu && menu->previewRows()->rowCount() == atScale + 40; });
    printAtScale("opening the QR menu", qrOpened, groupFloor);
    std::printf("(%lld seen)\n", static_cast<long long>(sink));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList typed{"m", "me", "men", "menu", "menu ", "menu i", "menu it", "menu ite", "menu item", "menu item 4",
                            "पनीर", "category 7", "89012004", "x"};
    const QList<ProductModel> products = menu(0);

    CatalogueSearch search;
    search.setProducts(products);
    RecordList<ProductModel> page;
    qsizetype sink = 0;

    std::vector<double> keystroke;
    std::vector<double> floor;
    for (int round = 0; round < rounds; ++round) {
        const QString text = typed.at(round % typed.size());
        keystroke.push_back(timed([&] {
            const QList<qsizetype> kept = search.matches(text.toLower());
            const CataloguePage shown = CataloguePage::of(kept.size(), 0);
            page.setRecords(search.at(kept, shown.first, shown.end));
            sink += kept.size();
        }));
        floor.push_back(timed([&] {
            qsizetype kept = 0;
            for (const ProductModel& p : products)
                if (p.name.contains(text, Qt::CaseInsensitive) || p.barcode->contains(text, Qt::CaseInsensitive) ||
                    p.category->contains(text, Qt::CaseInsensitive))
                    ++kept;
            sink += kept;
        }));
    }

    std::vector<double> newList;
    std::vector<double> newListFloor;
    for (int round = 0; round < rounds / 10; ++round) {
        const QList<ProductModel> next = menu(round + 1);
        newList.push_back(timed([&] {
            search.setProducts(next);
            const QList<qsizetype> kept = search.matches(QStringLiteral("menu"));
            const CataloguePage shown = CataloguePage::of(kept.size(), 0);
            page.setRecords(search.at(kept, shown.first, shown.end));
            sink += kept.size();
        }));
        newListFloor.push_back(timed([&] {
            qsizetype kept = 0;
            for (const ProductModel& p : next)
                if (p.name.contains(QStringLiteral("menu"), Qt::CaseInsensitive) ||
                    p.barcode->contains(QStringLiteral("menu"), Qt::CaseInsensitive) ||
                    p.category->contains(QStringLiteral("menu"), Qt::CaseInsensitive))
                    ++kept;
            sink += kept;
        }));
    }

    std::printf("products screen, %d products (English and Hindi names)\n", productCount);
    print("keystroke to the shown page", keystroke);
    print("  floor: linear scan", floor);
    print("new list of 5,000 to the shown page", newList);
    print("  floor: linear scan", newListFloor);
    std::printf("(%lld matches seen)\n", static_cast<long long>(sink));
    catalogueAtScale();
    return 0;
}
