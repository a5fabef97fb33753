// Time to build the whole demo restaurant and load it into the demo engine, beside the 300 ms target for opening the demo.
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/utils/clock.h"
#include "core/utils/pin_hash.h"
#include "features/permissions/services/demo_staff_link_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

// Times fifteen complete openings of the demo data, each with a new engine, and prints the median
// and the best. Hashing the staff PINs is timed apart, after the loop, and printed as a separate
// figure. The openings share one list of hashes fetched beforehand, so that cost stays out of
// them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList hashes = RestaurantDemoSeed::staffPinHashes();

    constexpr int runs = 15;
    std::vector<double> millis;
    qsizetype documents = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::shared_ptr<LocalDemoDatabase> database = LocalDemoDatabase::create(Clock::system());
        RestaurantDemoSeed::seed(*database, Clock::system().now(), QTimeZone::systemTimeZone(), hashes, &DemoStaffLinkService::seededMember);
        millis.push_back(timer.nsecsElapsed() / 1e6);
        // Generates the documents again just to count them, after the time has been taken.
        documents = RestaurantDemoSeed::documents(Clock::system().now(), QTimeZone::systemTimeZone(), hashes,
                                                     &DemoStaffLinkService::seededMember).size();
    }
    // Sorting puts the best run first and the median at index 7, the true middle of 15.
    std::sort(millis.begin(), millis.end());
    QElapsedTimer pinTimer;
    pinTimer.start();
    // Hashes consecutive numbers from the first staff PIN, one for each entry in the list. The
    // results are dropped, since the elapsed time is what's wanted.
    for (int j = 0; j < hashes.size(); ++j)
        PinHash::hash(QString::number(RestaurantDemoSeed::kFirstStaffPin + j));
    const double pinMillis = pinTimer.nsecsElapsed() / 1e6;
    std::printf("demo seed: %lld documents, generate and load median %.1f ms (best %.1f ms)   target: under 300 ms\n",
                static_cast<long long>(documents), millis[runs / 2], millis.front());
    std::printf("demo seed: hashing the 30 staff PINs %.0f ms, done when the program is built (no demo start waits"
                " for it)\n",
                pinMillis);
    return 0;
}
