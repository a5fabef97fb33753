#pragma once
#include "core/providers/provider.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "features/products/services/products_service.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

// What the menu and stock pages share: the rights they follow (on "/products" unless told), their snack bar, and
// writes they start without waiting whose refusal or failure shows in red.
class CataloguePageModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the menu pages' view-models")
public:
    static inline const QString route = QStringLiteral("/products");

    explicit CataloguePageModel(QObject* parent = nullptr);
    // A page of the catalogue that follows the rights of its own route.
    CataloguePageModel(QString ownRoute, QObject* parent);

    // The dietary tag's symbol on a menu item's badge, "🍽️" for a tag without one.
    Q_INVOKABLE static QString badge(const QString& dietaryTag);

protected:
    // The writer of the current store's products; none, saying why in red, when there is none.
    std::shared_ptr<ProductsService> productsWriter(const QString& failurePrefix = {});
    // Runs the write named `action` that nobody on the page waits for, unless one of that name
    // still runs; a refusal or failure shows in red.
    template <typename Start>
    bool startWrite(const QString& action, Start start)
    {
        return run(action, std::move(start), [] {}, [this](const QString& error) { say(error, SnackBarTone::error); });
    }
};
