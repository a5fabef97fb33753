/*
 * Builds the orders feature's service and describes its three screens to the app. provide()
 * creates Services from what is already in the set, then adds the order service to that set.
 * screens() reads no member state, so it does not depend on provide() having run. Its route
 * builders turn path and query parameters into the arguments a screen is opened with.
 */
#include "features/orders/orders_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/routing/route_builders.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/orders/orders_routes.h"
#include "features/orders/providers/order_providers.h"
#include "features/orders/services/order_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/tables/services/table_service.h"

using R = RouteEntry;

// Bundles what the module owns, kept out of the header so that users of the module need not
// include the order service. Members are destroyed in reverse order, the filter handle before the
// service.
struct OrdersModule::Services
{
    // The services named here have to be in the set before provide() is called.
    explicit Services(const ServiceSet& set)
        : orders(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<const ModuleMutationGuard>(),
                 set.get<TableService>(), set.get<ErrorLoggingService>(), set.get<Clock>()),
          typeFilter(set.get<ProviderScope>().watch<OrderTypeFilterProvider>())
    {
    }

    OrderService orders;
    // The orders list's type filter, kept for the run.
    ProviderHandle<OrderTypeFilterProvider> typeFilter;
};

OrdersModule::OrdersModule() = default;
// Defined here because unique_ptr needs the complete Services type to delete it.
OrdersModule::~OrdersModule() = default;

void OrdersModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    services.add(m_services->orders);
}

QList<ScreenDescriptor> OrdersModule::screens() const
{
    return {
        {.screen = "OrdersScreen",
         .module = OrdersRoutes::module,
         .routes = {R::quiet(OrdersRoutes::orders(), "OrdersScreen")},
         .shell = Shells::store,
         .order = 80,
         .permissionModule = PermissionModules::tables,
         .panel = PanelLink{PanelLink::orders, PanelLink::Opens::Everyone},
         .crumb = Crumb{"Orders"}},
        {.screen = "NewOrderScreen",
         .module = OrdersRoutes::module,
         .routes = {R::plain(OrdersRoutes::newOrder(), "NewOrderScreen",
                             [](const RouteState& s) {
                                 // From /orders/new?tableId=t1&tableName=T4 the builder picks up
                                 // the table's id and name; the two order keys serve adding items
                                 // to an existing order.
                                 QVariantMap args;
                                 for (const char* key : {"tableId", "tableName", "orderId", "orderNumber"})
                                     RouteBuilders::putQuery(args, s, QString::fromLatin1(key));
                                 return RouteScreen{"NewOrderScreen", args};
                             })},
         .shell = Shells::store,
         .order = 90,
         .permissionModule = PermissionModules::tables},
        {.screen = "OrderDetailScreen",
         .module = OrdersRoutes::module,
         .routes = {R::plain(OrdersRoutes::order(), "OrderDetailScreen",
                             [](const RouteState& s) {
                                 // The :id part of the path becomes orderId, so /orders/42 opens
                                 // the screen with orderId 42, while the table comes from the
                                 // query.
                                 QVariantMap args{{"orderId", s.parameter("id")}};
                                 RouteBuilders::putQuery(args, s, QStringLiteral("tableId"));
                                 return RouteScreen{"OrderDetailScreen", args};
                             })},
         .shell = Shells::store,
         .order = 410,
         .permissionModule = PermissionModules::tables},
    };
}
