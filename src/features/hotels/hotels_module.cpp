#include "features/hotels/hotels_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/platform/identity_service.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "features/hotels/hotels_routes.h"
#include "features/hotels/services/hotel_service.h"

struct HotelsModule::Services
{
    explicit Services(const ServiceSet& set)
        : hotels(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.find<IdentityService>(),
                 set.get<const CloudFunctionHelper>(), set.get<Clock>())
    {
    }

    // The signed-in user's stores: their list, a new store and its status.
    HotelService hotels;
};

HotelsModule::HotelsModule() = default;
HotelsModule::~HotelsModule() = default;

void HotelsModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    services.add(std::as_const(m_services->hotels));
}

QList<ScreenDescriptor> HotelsModule::screens() const
{
    return {
        {.screen = "HotelSelectorScreen",
         .module = HotelsRoutes::module,
         .routes = {RouteEntry::plain(HotelsRoutes::hotels(), "HotelSelectorScreen",
                                      [](const RouteState& s) {
                                          return RouteScreen{"HotelSelectorScreen",
                                                             {{"autoOpen", s.queryValue("auto") == QStringLiteral("1")}}};
                                      })},
         .order = 70},
    };
}
