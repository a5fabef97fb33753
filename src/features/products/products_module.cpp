#include "features/products/products_module.h"

#include "core/routing/route_builders.h"

using R = RouteEntry;

QList<ScreenDescriptor> ProductsModule::screens()
{
    const QString products = QStringLiteral("/products");
    return {
        {.screen = "ProductsWebScreen",
         .routes = {R::quiet(products, "ProductsWebScreen").withChildren({
             R::redirect(":id", [](const RouteState& s) { return "/product/" + s.parameter("id"); }),
         })},
         .shell = Shells::store,
         .order = 30,
         .panel = PanelLink{2, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "restaurant_menu", "Menu", 1},
         .ownTitleBar = true},
        {.screen = "IngredientsScreen",
         .routes = {R::quiet("/ingredients", "IngredientsScreen")},
         .shell = Shells::store,
         .order = 190,
         .permissionModule = products,
         .crumb = Crumb{"Ingredients", Crumb::Match::Below}},
        {.screen = "ComboBuilderScreen",
         .routes = {R::quiet("/combos", "ComboBuilderScreen")},
         .shell = Shells::store,
         .order = 200,
         .permissionModule = products,
         .crumb = Crumb{"Combos", Crumb::Match::Below}},
        {.screen = "DailySpecialsScreen",
         .routes = {R::quiet("/daily-specials", "DailySpecialsScreen")},
         .shell = Shells::store,
         .order = 210,
         .permissionModule = products,
         .crumb = Crumb{"Daily Specials", Crumb::Match::Below}},
        {.screen = "ProductDetailScreen",
         .routes = {R::plain("/product/:id", "ProductDetailScreen",
                             RouteBuilders::withParameter("ProductDetailScreen", "id", "productId"))},
         .order = 180,
         .permissionModule = products},
    };
}
