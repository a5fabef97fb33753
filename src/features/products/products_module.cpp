#include "features/products/products_module.h"

#include "core/routing/route_builders.h"

using R = RouteEntry;

namespace {
class NoProductEditor final : public ProductEditorLauncher
{
public:
    void openEditor(const std::optional<ProductModel>&) override {}
};

class EmptyImageQueue final : public ProductImageQueue
{
public:
    PendingImageQueueStats stats() const override { return {}; }
    QCoro::Task<> processPendingUploads(bool) override { co_return; }
    QCoro::Task<> retryFailedUploads() override { co_return; }
};

class NoImageLibrary final : public ImageLibraryLauncher
{
public:
    void openLibrary() override {}
};
}

ProductsModule::ProductsModule(CoreServices services)
    : m_csv(services.files, services.clock),
      m_editor(std::make_unique<NoProductEditor>()),
      m_imageQueue(std::make_unique<EmptyImageQueue>()),
      m_imageLibrary(std::make_unique<NoImageLibrary>())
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
        {.screen = "ProductDetailScreen",
         .component = "qrc:/qt/qml/features/products/screens/ProductDetailScreen.qml",
         .routes = {R::plain("/product/:id", "ProductDetailScreen",
                             RouteBuilders::withParameter("ProductDetailScreen", "id", "productId"))},
         .order = 180,
         .permissionModule = products},
    };
}
