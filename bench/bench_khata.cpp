// "/khata" over 5,000 credit customers on the cloud engine (the store of record on a thread of
// its own, as the embedded store runs): the time from opening the page until its first list
// stands (5,000 rows sorted, filtered and applied to the list model), beside the raw query of
// the 5,000 documents from the same client; and one keystroke of the search, beside a plain
// filter (a case-insensitive contains over every name and phone). Median and 99th percentile.
#include "cloud_database.h"
#include "signed_in_till.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/khata/providers/customers_provider.h"
#include "features/khata/screens/khata_web_screen_model.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/test_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Keep this a multiple of 500. The seeding loop writes whole batches of 500, so 5,100 would store
// 5,500 customers and the waits for exactly customerCount rows would run into the time limit of
// settle.
constexpr int customerCount = 5000;
constexpr int rounds = 40;

// Sorts its own copy and takes the value at p times the size, cut to a whole index and capped at
// the last one. The 40 keystroke samples give index 20 for the median and 39 for p99; the 8
// openings give 4 and 7, so their p99 is simply the slowest. The list must not be empty.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void print(const char* what, const std::vector<double>& millis)
{
    std::printf("%-52s median %9.2f ms   p99 %9.2f ms\n", what, percentile(millis, 0.5), percentile(millis, 0.99));
}

// Runs the event loop on the calling thread until done() holds and returns the milliseconds that
// took. After 120 seconds it gives up and returns the elapsed time all the same, so a page that
// never fills shows as a sample of about 120,000 ms.
template <typename Done>
double settle(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Apart from the time, the fields follow from i alone: customer 16 is "Asha 16" with phone
// 9800000016 and balance 592 (16 * 37). Customers whose number divides by 7 have a balance of 0.
QVariantMap customerDocument(int i, FakeClock& clock)
{
    static const QStringList names{"Asha", "Ravi", "Meena", "Arjun", "Priya", "Kiran", "Suresh", "Lata"};
    return {{"name", names.at(i % names.size()) + QStringLiteral(" %1").arg(i)},
            {"phone", QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0'))},
            {"balance", double(i % 7 == 0 ? 0 : (i * 37) % 5000)},
            {"createdAt", QVariant::fromValue(clock.now())}};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    FakeClock clock(Timestamp::fromMicroseconds(1797304564000000));
    auto store = std::make_shared<DocumentStoreThread>(folder.path() + "/store.sqlite", clock);
    {
        CommitRequest profile;
        profile.writes = {WriteOperation::set("users/store1", {{"shopName", "Bench"}, {"ownerUid", "owner1"}}, {})};
        awaitTask(store->commit(profile));
        for (int start = 0; start < customerCount; start += 500) {
            CommitRequest batch;
            for (int i = start; i < start + 500; ++i)
                batch.writes.append(WriteOperation::set(QStringLiteral("users/store1/customers/c%1").arg(i, 5, 10, QLatin1Char('0')),
                                                        customerDocument(i, clock), {}));
            awaitTask(store->commit(batch));
        }
    }
    auto link = std::make_shared<TestLink>(store, clock);
    // The customers went straight to the store and a.sqlite is new, so the first opening below
    // starts with an empty client cache.
    SignedInTill till(clock, CloudDatabase::open(folder.path() + "/a.sqlite", link, clock), "owner1", "store1");

    std::printf("\"/khata\" with %d customers on the cloud engine\n", customerCount);
    std::vector<double> opened;
    std::vector<double> raw;
    for (int round = 0; round < 8; ++round) {
        {
            KhataWebScreenModel page(till.context.services());
            opened.push_back(settle([&] { return page.customers()->rowCount() == customerCount; }));
        }
        // Nothing of the page kept: the next round opens it from the query.
        for (int spin = 0; spin < 20; ++spin)
            QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const QuerySnapshot all = awaitTask(till.context.database().database().collection("users/store1/customers").get());
        raw.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (all.docs().size() != customerCount)
            std::printf("the raw query read %lld customers\n", qlonglong(all.docs().size()));
    }
    print("first list frame of \"/khata\"", opened);
    print("  peer: the raw query of the 5,000 documents", raw);

    KhataWebScreenModel page(till.context.services());
    // The list must be complete before the customers are copied out, or the plain filter would
    // walk fewer names than the page searches.
    settle([&] { return page.customers()->rowCount() == customerCount; });
    const QList<CustomerModel> customers = till.context.providers().watch<CustomersProvider>()->value();
    std::vector<double> keystroke;
    std::vector<double> plain;
    qsizetype sink = 0;
    for (int round = 0; round < rounds; ++round) {
        // In even rounds "98000" matches every phone, since numbers below 5,000 are padded with
        // zeros. In odd rounds "asha 1" matches 138 names, such as "Asha 16" and "Asha 104".
        const QString typed = round % 2 ? QStringLiteral("asha 1") : QStringLiteral("98000");
        QElapsedTimer timer;
        timer.start();
        page.setSearch(typed);
        keystroke.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Clearing the search stays outside both timed spans, so each keystroke starts from the
        // unfiltered list.
        page.setSearch(QString());
        timer.restart();
        for (const CustomerModel& customer : customers)
            sink += customer.name.contains(typed, Qt::CaseInsensitive) || customer.phone.contains(typed);
        plain.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    print("a search keystroke on \"/khata\"", keystroke);
    print("  floor: a plain filter of names and phones", plain);
    // Returning a value that depends on sink keeps the compiler from dropping the plain filter as
    // unused work. The sum only grows, so the exit code is 0.
    return sink < 0;
}
