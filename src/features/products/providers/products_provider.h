#pragma once
#include "core/providers/provider.h"
#include "features/products/services/products_service.h"
#include "models/product_model.h"

#include <QList>
#include <optional>

// The store's products in name order, live: the demo store's all of them during a demo, else
// the first 100 by name, polled, with the collection's pending writes reported to the sync
// status. Made again on a demo's start, end or reset and on a store switch.
class ProductsProvider : public StreamProvider<QList<ProductModel>>
{
public:
    static constexpr int listLimit = 100;

    // The current store, else the signed-in user's own.
    static std::optional<QString> storeOf(ProviderRef& ref);

private:
    SnapshotStream<QList<ProductModel>> build(ProviderRef ref) override;
};

// The writer of product documents for the current store; read it at the moment of writing,
// since a store switch makes a new one.
class ProductsServiceProvider : public Provider<std::shared_ptr<ProductsService>>
{
    std::shared_ptr<ProductsService> build(ProviderRef ref) override;
};
