#pragma once
#include "features/hotels/models/hotel_info.h"

#include <QCoroTask>
#include <QString>
#include <chrono>

class ServiceSet;

// Makes a listed store the active store of the whole application and works out where its
// user lands: the demo data first during a demo, then the chosen store in every place that
// keeps it, a warm offline cache, and for a member the member record (at most 10 seconds).
class HotelOpener
{
public:
    struct Outcome
    {
        QString route;          // where to go; empty when the store did not open
        QString message;        // a snack bar when the store did not open
        int messageMs = 0;      // 0: the default duration
    };

    static constexpr std::chrono::seconds memberWait{10};

    // The services outlives every screen; the opening holds nothing else.
    static QCoro::Task<Outcome> open(const ServiceSet& services, HotelInfo store);
    // Reads the store's main data into the database's local cache without waiting for it.
    static void prewarmOfflineCache(const ServiceSet& services, const QString& storeId);

private:
    static QCoro::Task<bool> ownsStore(const ServiceSet& services, QString storeId);
};
