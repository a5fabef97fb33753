#include "features/orders/orders_module.h"

#include "core/routing/route_builders.h"

using R = RouteEntry;

OrdersModule::OrdersModule(CoreServices services)
    : m_orders(services.database, services.activeStore, services.guard, services.tables, services.errorLog,
               services.clock),
      m_typeFilter(services.providers.watch<OrderTypeFilterProvider>())
{
}

QList<ScreenDescriptor> OrdersModule::screens()
{
    const QString tables = QStringLiteral("/tables");
    return {
        {.screen = "OrdersScreen",
         .component = "qrc:/qt/qml/features/orders/screens/OrdersScreen.qml",
         .routes = {R::quiet("/orders", "OrdersScreen")},
         .shell = Shells::store,
         .order = 80,
         .permissionModule = tables,
         .panel = PanelLink{PanelLink::orders, PanelLink::Opens::Everyone},
         .crumb = Crumb{"Orders"}},
        {.screen = "NewOrderScreen",
         .component = "qrc:/qt/qml/features/orders/screens/NewOrderScreen.qml",
         .routes = {R::plain("/orders/new", "NewOrderScreen",
                             [](const RouteState& s) {
                                 QVariantMap args;
                                 for (const char* key : {"tableId", "tableName", "orderId", "orderNumber"})
                                     RouteBuilders::putQuery(args, s, QString::fromLatin1(key));
                                 return RouteScreen{"NewOrderScreen", args};
                             })},
         .shell = Shells::store,
         .order = 90,
         .permissionModule = tables},
        {.screen = "OrderDetailScreen",
         .component = "qrc:/qt/qml/features/orders/screens/OrderDetailScreen.qml",
         .routes = {R::plain("/orders/:id", "OrderDetailScreen",
                             [](const RouteState& s) {
                                 QVariantMap args{{"orderId", s.parameter("id")}};
                                 RouteBuilders::putQuery(args, s, QStringLiteral("tableId"));
                                 return RouteScreen{"OrderDetailScreen", args};
                             })},
         .shell = Shells::store,
         .order = 410,
         .permissionModule = tables},
    };
}
