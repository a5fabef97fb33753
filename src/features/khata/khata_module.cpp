/*
 * Builds the credit ledger's services from the core ones and describes its two screens to the
 * application. provide creates them together in Services and publishes the loyalty and customer
 * services to the set, while the module keeps ownership. The core services used here must
 * therefore be in the set before provide runs, and the module must outlive those who use the
 * published ones.
 */
#include "features/khata/khata_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/routing/route_builders.h"
#include "core/services/cloud_function_helper.h"
#include "core/services/demo/demo_data_service.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/khata/khata_routes.h"
#include "features/khata/providers/khata_stats.h"
#include "core/providers/provider_scope.h"
#include "features/khata/services/khata_service.h"
#include "features/khata/services/loyalty_service.h"
#include "features/permissions/services/module_mutation_guard.h"

// Members are built in the order they are declared, and customers takes loyalty in its
// constructor, so loyalty has to stay above it.
struct KhataModule::Services
{
    explicit Services(const ServiceSet& set)
        : loyalty(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<const ModuleMutationGuard>(),
                  set.get<const CloudFunctionHelper>(), set.get<Clock>()),
          customers(set.get<AppDatabase>(), set.get<DemoDataService>(), set.get<OfflineStorageService>(), loyalty,
                    set.get<const ModuleMutationGuard>(), set.get<Clock>()),
          sort(set.get<ProviderScope>().watch<CustomerSortProvider>())
    {
    }

    // The saves of bills with offers or points and of collections against credit bills.
    LoyaltyService loyalty;
    // The credit customers' adds and edits, and the payments they make.
    KhataService customers;
    // The ledger page's chosen order, kept while the app runs.
    ProviderHandle<CustomerSortProvider> sort;
};

KhataModule::KhataModule() = default;
// Defined here, where Services is complete; the header only declares it, and unique_ptr can't
// delete an incomplete type.
KhataModule::~KhataModule() = default;

void KhataModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    // Published as const, so other features can use the services only through their const methods.
    services.add(std::as_const(m_services->loyalty));
    services.add(std::as_const(m_services->customers));
}

// Needs no services, so it doesn't depend on provide. The ledger has a panel link and a navigation
// entry; the customer page has neither.
QList<ScreenDescriptor> KhataModule::screens() const
{
    return {
        {.screen = "KhataWebScreen",
         .module = KhataRoutes::module,
         .routes = {RouteEntry::quiet(KhataRoutes::khata(), "KhataWebScreen")},
         .shell = Shells::store,
         .order = 20,
         .panel = PanelLink{PanelLink::khata, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "account_balance_wallet", "Khata Ledger", 8},
         .ownTitleBar = true},
        {.screen = "CustomerDetailScreen",
         .module = KhataRoutes::module,
         .routes = {RouteEntry::plain(KhataRoutes::customer(), "CustomerDetailScreen",
                                      RouteBuilders::withParameter("CustomerDetailScreen", "id", "customerId"))},
         .order = 170,
         .permissionModule = PermissionModules::khata},
    };
}
