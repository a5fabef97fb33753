// The bill history over 100,000 bills on the cloud engine (the store of record on a thread of its
// own, as the embedded store runs, and the till's cache): opening the page to its first ten rows
// (one count and one page of 50), and a search by bill number or guest, from the typed text to
// the first page of matches. Beside each, in the same run, the floor: the same bills, encoded the
// same way, in one raw SQLite table — the newest 50 and a count, and every bill read, decoded and
// matched; and the page's own reads alone (the bill count, the imported-CSV count, one page).
// Median and 99th percentile, in milliseconds.
#include "bench_bill.h"
#include "cloud_database.h"
#include "raw_bill_store.h"
#include "round_figures.h"
#include "signed_in_till.h"

#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "features/billing/screens/bills_history_screen_model.h"
#include "store/document_store_thread.h"
#include "support/fake_clock.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using BenchBill::bill;

constexpr int billCount = 100000;
// Few rounds, as each reads 100,000 bills and the run stays near a minute: p99 is the slowest.
constexpr int pageRounds = 4;
constexpr int partRounds = 2;
constexpr int searchRounds = 4;

// Runs the event loop until `done`, or a minute has gone.
template <typename Done>
bool settle(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QString footerFor(qint64 total)
{
    return QStringLiteral("Showing 1 to %1 of %2 results").arg(std::min<qint64>(10, total)).arg(total);
}

// What the history's search keeps, on the raw bills: "#INV-" and the number, or the guest.
qint64 rawMatches(const QList<QVariantMap>& bills, const QString& typed)
{
    const QString q = typed.toLower();
    qint64 kept = 0;
    for (const QVariantMap& b : bills) {
        const QString number = QStringLiteral("#inv-") + QString::number(b.value("billNumber").toLongLong());
        if (number.contains(q) || b.value("customerName").toString().toLower().contains(q))
            ++kept;
    }
    return kept;
}

void print(const char* what, const RoundFigures& figures)
{
    std::printf("%-52s median %9.2f ms   p99 %9.2f ms\n", what, figures.median, figures.p99);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    FakeClock clock(Timestamp::fromMicroseconds(BenchBill::startMicros + qint64(billCount + 60) * BenchBill::minuteMicros));
    auto store = std::make_shared<DocumentStoreThread>(folder.path() + "/store.sqlite", clock);
    // The owner of the bills' tree, "users/u1".
    SignedInTill till(clock, CloudDatabase::open(folder.path() + "/cache.sqlite", store, clock), "u1", "u1");
    const Database database = till.context.database().database();

    QElapsedTimer seeding;
    seeding.start();
    awaitTask(database.doc("users/u1").set({{"shopName", "Bench"}, {"ownerUid", "u1"}}));
    for (int start = 0; start < billCount; start += 500) {
        WriteBatch batch = database.batch();
        for (int n = start; n < start + 500; ++n)
            batch.set(database.doc(benchBillPath(n)), bill(n));
        batch.commit();
    }
    awaitTask(database.waitForPendingWrites());
    const double seedSeconds = seeding.nsecsElapsed() / 1e9;
    RawStore raw(folder.path() + "/raw.sqlite");
    for (int start = 0; start < billCount; start += 500)
        raw.write(start, 500);

    std::printf("bill history, %d bills on the cloud engine (seeded in %.1f s), %d rounds a figure\n", billCount,
                seedSeconds, pageRounds);

    // Opening the page: a fresh screen each round, its providers released before the next.
    const QString allFooter = footerFor(billCount);
    bool shownRight = true;
    const RoundFigures firstPage = measureRounds(pageRounds, [&] {
        BillsHistoryScreenModel history(till.context.services());
        shownRight &= settle([&] { return history.status() == ScreenModel::Status::Ready && history.footerText() == allFooter; });
    });
    qint64 sink = 0;
    const RoundFigures firstPageFloor = measureRounds(pageRounds, [&] {
        sink += raw.newest(50).size() + raw.count();
    });
    print("first page (count and 50 bills, 10 rows shown)", firstPage);
    print("  floor: raw SQLite newest 50 and a count", firstPageFloor);
    // What the page waits on, each read alone through the till's storage.
    OfflineStorageService& storage = till.context.offlineStorage();
    print("  of it: the bill count", measureRounds(partRounds, [&] { sink += awaitTask(storage.getBillsCount()); }));
    print("  of it: the imported-CSV count",
          measureRounds(partRounds, [&] { sink += awaitTask(storage.getImportedCsvBillsCount()); }));
    print("  of it: one page of 50",
          measureRounds(partRounds, [&] { sink += awaitTask(storage.fetchBillsPage(50)).first.size(); }));

    // The search: each round types a new text on the open page, timed to its first page.
    // A few bills by number, a hundred by a number's start, and every bill by the guest's name.
    const QStringList typed{"#inv-5000", "inv-6123", "asha", "#inv-7"};
    const QList<QVariantMap> everyBill = raw.all();
    BillsHistoryScreenModel history(till.context.services());
    shownRight &= settle([&] { return history.status() == ScreenModel::Status::Ready; });
    int round = 0;
    const RoundFigures search = measureRounds(searchRounds, [&] {
        const QString text = typed.at(round++ % typed.size());
        const QString footer = footerFor(rawMatches(everyBill, text));
        history.setSearchQuery(text);
        shownRight &= settle([&] {
            return history.status() != ScreenModel::Status::Loading && history.searchQuery() == text &&
                   history.footerText() == footer;
        });
    });
    round = 0;
    const RoundFigures searchFloor = measureRounds(searchRounds, [&] {
        sink += rawMatches(raw.all(), typed.at(round++ % typed.size()));
    });
    print("a search to its first page (every bill read)", search);
    print("  floor: raw SQLite every bill decoded and matched", searchFloor);
    std::printf("(%lld seen)%s\n", static_cast<long long>(sink), shownRight ? "" : "   SOME PAGES NOT SHOWN IN A MINUTE");
    return shownRight ? 0 : 1;
}
