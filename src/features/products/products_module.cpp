/*
 * Builds the catalogue's services from the core services in a ServiceSet, puts them into that same
 * set and describes the feature's screens for routing and navigation. provide() creates one
 * Services object, which owns every service by value, and then registers its members one after
 * another. The module keeps that object in m_services, so the services live as long as the module
 * does. screens() reads none of this state: it only combines route paths, shells, permission
 * modules and menu entries into descriptors, so it does not depend on provide() having run.
 */
#include "features/products/products_module.h"

#include "core/config/deployment_settings.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/platform/cloud_storage.h"
#include "core/platform/file_picker.h"
#include "core/platform/key_value_store.h"
#include "core/routing/planned_routes.h"
#include "core/routing/route_builders.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/diagnostics/diagnostics_services.h"
#include "core/services/images/image_service.h"
#include "core/services/product_csv_service.h"
#include "core/utils/clock.h"
#include "core/widgets/image_sources.h"
#include "domain/permissions/permission_modules.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "core/services/cloud_function_helper.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/products/products_routes.h"
#include "features/products/services/admin_image_library_service.h"
#include "features/products/services/combo_service.h"
#include "features/products/services/image_library_requests.h"
#include "features/products/services/ingredient_service.h"
#include "features/products/services/pending_product_image_upload_service.h"
#include "features/products/services/product_editor_requests.h"
#include "features/products/services/sale_stock.h"
#include "features/products/services/vendor_service.h"
#include "features/products/services/vendor_settlement_service.h"
#include "features/products/services/wastage_service.h"
#include "features/super_admin/providers/admin_providers.h"

#include <functional>

using R = RouteEntry;


// Holds the services by value, so the order of the fields is the order of construction, whatever
// the initialiser list says. pendingImages must come before images and images before library,
// because each is passed to the next one's constructor. Destruction runs backwards, so a service
// goes before the ones it was given.
struct ProductsModule::Services
{
    // Takes everything from the set while it runs, so the core services must be in the set before
    // provide() is called. The two request objects, editor and imageLibrary, need nothing and are
    // default constructed.
    explicit Services(const ServiceSet& set)
        : csv(set.find<FilePicker>(), set.get<Clock>()),
          pendingImages({set.get<KeyValueStore>(), set.get<AppDatabase>(), set.get<ActiveStoreManager>(),
                         set.get<ConnectivityService>(), set.get<Clock>(), set.find<CloudStorage>()}),
          images({set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<ConnectivityService>(),
                  set.get<DiagnosticsServices>().usage, pendingImages, set.get<Clock>(), set.find<CloudStorage>(),
                  set.find<FilePicker>()}),
          library({set.get<AppDatabase>(), images, set.get<Clock>(), operatorCheck(set), QDir(ImageSources::dataFolder()),
                   set.find<CloudStorage>(), set.find<FilePicker>(), &set.get<const CloudFunctionHelper>()}),
          stock(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<const ModuleMutationGuard>(), set.get<Clock>()),
          combos(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(), set.get<const ModuleMutationGuard>()),
          ingredients(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(),
                      set.get<const ModuleMutationGuard>()),
          vendors(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(), set.get<const ModuleMutationGuard>()),
          settlements(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(),
                      set.get<const ModuleMutationGuard>()),
          wastage(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(), set.get<const ModuleMutationGuard>())
    {
    }

    // Whether the signed-in user is one of the service's operators: the console's gate.
    static std::function<bool()> operatorCheck(const ServiceSet& set)
    {
        // The capture binds to the scope itself and not to the set, so the scope must outlive the
        // returned function. The provider is read on each call, so the gate follows a change of
        // user instead of keeping the answer from start-up.
        return [&scope = set.get<ProviderScope>()] { return scope.kept<IsSuperAdminProvider>().value(); };
    }

    // Depends on no other field here, so its place in the order is free.
    ProductCsvService csv;
    // Passed to the constructor of images, so it stays above it.
    PendingProductImageUploadService pendingImages;
    // Takes pendingImages and is itself passed to library, so it stays between the two.
    ImageService images;
    // Gets the operator check as a function and not as a ready answer, since who is signed in may
    // change after construction.
    AdminImageLibraryService library;
    // What the screens open; the sheet host of the page shown answers.
    ProductEditorRequests editor;
    // The product form asks this object for a picture and waits for the chosen entry.
    ImageLibraryRequests imageLibrary;
    // A sale's stock, lowered by the till's checkout.
    SaleStock stock;
    // This and the services below it are built from the same four core services: database, active
    // store, clock and mutation guard. None of them refers to another field, so they can be
    // reordered among themselves.
    ComboService combos;
    IngredientService ingredients;
    VendorService vendors;
    VendorSettlementService settlements;
    WastageService wastage;
};

// Leaves m_services empty; the services exist only once provide() has run.
ProductsModule::ProductsModule() = default;
// Defined here and not in the header because the unique_ptr can only delete Services where that
// type is complete.
ProductsModule::~ProductsModule() = default;

// Must run after the core services have been added to the same set, since the Services constructor
// looks them up there. A second call would replace m_services and destroy the services registered
// by the first.
void ProductsModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    services.add(m_services->csv);
    services.add(m_services->pendingImages);
    // The same object goes in a second time under its base type, so code that knows only
    // ProductImageQueue works with the very queue registered above and not with another one.
    services.add(static_cast<ProductImageQueue&>(m_services->pendingImages));
    services.add(m_services->images);
    services.add(m_services->library);
    services.add(m_services->editor);
    services.add(m_services->imageLibrary);
    // From here on the services are added as const objects, so their type in the set is the const
    // one, as with the ModuleMutationGuard looked up above.
    services.add(std::as_const(m_services->stock));
    services.add(std::as_const(m_services->combos));
    services.add(std::as_const(m_services->ingredients));
    services.add(std::as_const(m_services->vendors));
    services.add(std::as_const(m_services->settlements));
    services.add(std::as_const(m_services->wastage));
}

// The list's sequence is not the order of the screens: each descriptor carries its own order
// value, and the last two entries have 180 and 120 after 230.
QList<ScreenDescriptor> ProductsModule::screens() const
{
    // The child route of the products list redirects to the detail page: "/products/42" has the id
    // "42" and leads to "/product/42". The detail screen's builder then hands the path's "id" to
    // the screen as "productId", so the two names must stay in step with the route pattern and the
    // screen's property.
    return {
        {.screen = "ProductsWebScreen",
         .module = ProductsRoutes::module,
         .routes = {R::quiet(ProductsRoutes::products(), "ProductsWebScreen").withChildren({
             R::redirect(":id", [](const RouteState& s) { return ProductsRoutes::productOf(s.parameter("id")); }),
         })},
         .shell = Shells::store,
         .order = 30,
         .panel = PanelLink{PanelLink::menu, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "restaurant_menu", "Menu", 1},
         .ownTitleBar = true},
        {.screen = "IngredientsScreen",
         .module = ProductsRoutes::module,
         .routes = {R::quiet(ProductsRoutes::ingredients(), "IngredientsScreen")},
         .shell = Shells::store,
         .order = 190,
         .permissionModule = PermissionModules::products,
         .crumb = Crumb{"Ingredients", Crumb::Match::Below}},
        {.screen = "ComboBuilderScreen",
         .module = ProductsRoutes::module,
         .routes = {R::quiet(ProductsRoutes::combos(), "ComboBuilderScreen")},
         .shell = Shells::store,
         .order = 200,
         .permissionModule = PermissionModules::products,
         .crumb = Crumb{"Combos", Crumb::Match::Below}},
        {.screen = "DailySpecialsScreen",
         .module = ProductsRoutes::module,
         .routes = {R::quiet(ProductsRoutes::dailySpecials(), "DailySpecialsScreen")},
         .shell = Shells::store,
         .order = 210,
         .permissionModule = PermissionModules::products,
         .crumb = Crumb{"Daily Specials", Crumb::Match::Below}},
        {.screen = "VendorsScreen",
         .module = ProductsRoutes::module,
         .routes = {R::quiet(ProductsRoutes::vendors(), "VendorsScreen")},
         .shell = Shells::store,
         .order = 220,
         .permissionModule = PermissionModules::vendors,
         .nav = NavEntry{NavEntry::Group::Inventory, "local_shipping", "Vendors", 0},
         .crumb = Crumb{"Vendors"}},
        {.screen = "WastageScreen",
         .module = ProductsRoutes::module,
         .routes = {R::quiet(ProductsRoutes::wastage(), "WastageScreen")},
         .shell = Shells::store,
         .order = 230,
         .nav = NavEntry{NavEntry::Group::Inventory, "delete_sweep", "Wastage", 1},
         .crumb = Crumb{"Wastage"}},
        {.screen = "ProductDetailScreen",
         .module = ProductsRoutes::module,
         .routes = {R::plain(ProductsRoutes::product(), "ProductDetailScreen",
                             RouteBuilders::withParameter("ProductDetailScreen", "id", "productId"))},
         .order = 180,
         .permissionModule = PermissionModules::products},
        {.screen = "ImageLibraryScreen",
         .module = ProductsRoutes::module,
         .routes = {R::quiet(PlannedRoutes::operatorImageLibrary(), "ImageLibraryScreen")},
         .shell = Shells::operatorConsole,
         .order = 120},
    };
}
