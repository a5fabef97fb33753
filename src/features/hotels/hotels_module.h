#pragma once
#include "core/modules/screen_descriptor.h"
#include "features/hotels/services/hotel_service.h"

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudFunctionHelper;
class IdentityService;

// The store list feature. It owns the store service, built once from the core services it is
// given.
class HotelsModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const CloudFunctionHelper& functions;
        Clock& clock;
        // The account service; none: nobody is signed in, so there are no stores.
        const IdentityService* identity = nullptr;
    };

    explicit HotelsModule(CoreServices services);

    static QList<ScreenDescriptor> screens();

    // The signed-in user's stores: their list, a new store and its status.
    const HotelService& hotels() const { return m_hotels; }

private:
    HotelService m_hotels;
};
