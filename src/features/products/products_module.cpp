#include "features/products/products_module.h"

#include "core/routing/route_builders.h"

using R = RouteEntry;

ProductsModule::ProductsModule(CoreServices services)
    : m_csv(services.files, services.clock),
      m_pendingImages({services.device, services.database, services.activeStore, services.connectivity, services.clock,
                       services.storage}),
      m_images({services.database, services.activeStore, services.connectivity, services.usage, m_pendingImages,
                services.clock, services.storage, services.files}),
      m_isOperator(services.isOperator),
      m_library({services.database, m_images, services.clock, services.isOperator, services.assetsRoot, services.storage,
                 services.files})
{
}

ProductsModule::~ProductsModule() = default;

QList<ScreenDescriptor> ProductsModule::screens()
{
    const QString products = QStringLiteral("/products");
    return {
        {.screen = "ProductsWebScreen",
         .component = "qrc:/qt/qml/features/products/screens/ProductsWebScreen.qml",
         .routes = {R::quiet(products, "ProductsWebScreen").withChildren({
             R::redirect(":id", [](const RouteState& s) { return "/product/" + s.parameter("id"); }),
         })},
         .shell = Shells::store,
         .order = 30,
         .panel = PanelLink{2, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "restaurant_menu", "Menu", 1},
         .ownTitleBar = true},
        {.screen = "IngredientsScreen",
         .component = "qrc:/qt/qml/features/products/screens/IngredientsScreen.qml",
         .routes = {R::quiet("/ingredients", "IngredientsScreen")},
         .shell = Shells::store,
         .order = 190,
         .permissionModule = products,
         .crumb = Crumb{"Ingredients", Crumb::Match::Below}},
        {.screen = "ComboBuilderScreen",
         .component = "qrc:/qt/qml/features/products/screens/ComboBuilderScreen.qml",
         .routes = {R::quiet("/combos", "ComboBuilderScreen")},
         .shell = Shells::store,
         .order = 200,
         .permissionModule = products,
         .crumb = Crumb{"Combos", Crumb::Match::Below}},
        {.screen = "DailySpecialsScreen",
         .component = "qrc:/qt/qml/features/products/screens/DailySpecialsScreen.qml",
         .routes = {R::quiet("/daily-specials", "DailySpecialsScreen")},
         .shell = Shells::store,
         .order = 210,
         .permissionModule = products,
         .crumb = Crumb{"Daily Specials", Crumb::Match::Below}},
        {.screen = "VendorsScreen",
         .component = "qrc:/qt/qml/features/products/screens/VendorsScreen.qml",
         .routes = {R::quiet("/vendors", "VendorsScreen")},
         .shell = Shells::store,
         .order = 220,
         .nav = NavEntry{NavEntry::Group::Inventory, "local_shipping", "Vendors", 0},
         .crumb = Crumb{"Vendors"}},
        {.screen = "WastageScreen",
         .component = "qrc:/qt/qml/features/products/screens/WastageScreen.qml",
         .routes = {R::quiet("/wastage", "WastageScreen")},
         .shell = Shells::store,
         .order = 230,
         .nav = NavEntry{NavEntry::Group::Inventory, "delete_sweep", "Wastage", 1},
         .crumb = Crumb{"Wastage"}},
        {.screen = "ProductDetailScreen",
         .component = "qrc:/qt/qml/features/products/screens/ProductDetailScreen.qml",
         .routes = {R::plain("/product/:id", "ProductDetailScreen",
                             RouteBuilders::withParameter("ProductDetailScreen", "id", "productId"))},
         .order = 180,
         .permissionModule = products},
    };
}
