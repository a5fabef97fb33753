#include "features/khata/khata_module.h"

#include "core/routing/route_builders.h"

KhataModule::KhataModule(CoreServices services)
    : m_loyalty(services.database, services.activeStore, services.guard, services.functions, services.clock),
      m_customers(services.database, services.demoData, services.storage, m_loyalty, services.guard, services.clock)
{
}

QList<ScreenDescriptor> KhataModule::screens()
{
    return {
        {.screen = "KhataWebScreen",
         .routes = {RouteEntry::quiet("/khata", "KhataWebScreen")},
         .shell = Shells::store,
         .order = 20,
         .panel = PanelLink{1, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "account_balance_wallet", "Khata Ledger", 8},
         .ownTitleBar = true},
        {.screen = "CustomerDetailScreen",
         .routes = {RouteEntry::plain("/customer/:id", "CustomerDetailScreen",
                                      RouteBuilders::withParameter("CustomerDetailScreen", "id", "customerId"))},
         .order = 170,
         .permissionModule = "/khata"},
    };
}
