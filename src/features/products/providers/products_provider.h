#pragma once
#include "core/providers/provider.h"
#include "features/products/services/products_service.h"
#include "models/product_model.h"

#include <QList>
#include <QMap>
#include <optional>

// The store's products in name order, live and whole, so every product is listed, searched,
// exported and sold: the demo store's during a demo, else the store's, polled, with the
// collection's pending writes reported to the sync status. Made again on a demo's start, end
// or reset and on a store switch.
class ProductsProvider : public StreamProvider<QList<ProductModel>>
{
public:
    // The current store, else the signed-in user's own.
    static std::optional<QString> storeOf(ProviderRef& ref);

    // Product id → true for each product of the latest list whose document carries writes the
    // store of record has not confirmed; empty during a demo.
    const QMap<QString, bool>& pendingWrites() const { return m_pendingWrites; }
    // The store whose products the latest list holds; empty before the first list.
    const QString& listedStoreId() const { return m_listedStoreId; }

private:
    SnapshotStream<QList<ProductModel>> build(ProviderRef ref) override;
    // Only the flags' own readers are told when only the flags changed: a confirmed write leaves
    // the list as it was, and every grid and form watching the list has nothing to redo.
    void takePendingWrites(QMap<QString, bool> pending);

    QMap<QString, bool> m_pendingWrites;
    QString m_listedStoreId;
};

// The products list's pending-write flags, by product id; its error while the list fails, an
// empty map while it loads. Made again on a demo's start, end or reset.
class ProductsSyncStatusProvider : public Provider<QMap<QString, bool>>
{
    QMap<QString, bool> build(ProviderRef ref) override;
};

// The writer of product documents for the current store; read it at the moment of writing,
// since a store switch makes a new one.
class ProductsServiceProvider : public Provider<std::shared_ptr<ProductsService>>
{
    std::shared_ptr<ProductsService> build(ProviderRef ref) override;
};

// One product of the current store by its id (the provider's key), live: nothing while the
// document does not exist. Made again on a demo's start, end or reset and on a store switch.
class ProductByIdProvider : public StreamProvider<std::optional<ProductModel>>
{
    SnapshotStream<std::optional<ProductModel>> build(ProviderRef ref) override;
};
