// Time to build the whole demo restaurant and load it into the demo engine, beside the 300 ms target for opening the demo.
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList hashes;
    for (int j = 0; j < 30; ++j)
        hashes.append(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$bench$%1").arg(j));

    constexpr int runs = 15;
    std::vector<double> millis;
    qsizetype documents = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::shared_ptr<LocalDemoDatabase> database = LocalDemoDatabase::create(Clock::system());
        RestaurantDemoSeed::seed(*database, Clock::system().now(), QTimeZone::systemTimeZone(), hashes);
        millis.push_back(timer.nsecsElapsed() / 1e6);
        documents = RestaurantDemoSeed::documents(Clock::system().now(), QTimeZone::systemTimeZone(), hashes).size();
    }
    std::sort(millis.begin(), millis.end());
    QElapsedTimer pinTimer;
    pinTimer.start();
    RestaurantDemoSeed::staffPinHashes();
    const double pinMillis = pinTimer.nsecsElapsed() / 1e6;
    std::printf("demo seed: %lld documents, generate and load median %.1f ms (best %.1f ms)   target: under 300 ms\n",
                static_cast<long long>(documents), millis[runs / 2], millis.front());
    std::printf("demo seed: hashing the 30 staff PINs once %.0f ms (kept across resets)\n", pinMillis);
    return 0;
}
