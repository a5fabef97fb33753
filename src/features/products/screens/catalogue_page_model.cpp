/*
 * Chooses the symbol on a menu item's badge and hands the catalogue pages the writer for their
 * products. A page needs its services attached before it can get a writer.
 */
#include "features/products/screens/catalogue_page_model.h"

#include "core/modules/service_set.h"
#include "features/products/providers/products_provider.h"
#include "core/providers/provider_scope.h"

CataloguePageModel::CataloguePageModel(QObject* parent) : RightsPageModel(route, parent) {}

CataloguePageModel::CataloguePageModel(QString ownRoute, QObject* parent) : RightsPageModel(std::move(ownRoute), parent)
{
}

QString CataloguePageModel::badge(const QString& dietaryTag)
{
    const QString symbol = enumEmoji(enumFromString<DietaryTag>(dietaryTag));
    return symbol.isEmpty() ? QStringLiteral("🍽️") : symbol;
}

std::shared_ptr<ProductsService> CataloguePageModel::productsWriter(const QString& failurePrefix)
{
    if (!services())
        return nullptr;
    const ProviderHandle<ProductsServiceProvider> writer = services()->get<ProviderScope>().watch<ProductsServiceProvider>();
    // An error wins even over a value the provider still holds. The caller must check for null;
    // without services that null comes with no message.
    if (writer->hasError() || !writer->value()) {
        say(failurePrefix + writer->errorText(), SnackBarTone::error);
        return nullptr;
    }
    return writer->value();
}
