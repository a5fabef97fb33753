#pragma once
#include "core/data/db/query.h"
#include "models/product_model.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class AppDatabase;
class Clock;
class ModuleMutationGuard;

// The writer of the store's product documents. Every write first passes the mutation guard on
// "/products"; a refusal reaches the caller and nothing is written. The collection is fixed
// when the service is made, so a service read before a store switch still writes to the old
// store.
class ProductsService
{
public:
    static constexpr int batchLimit = 490;

    using Progress = std::function<void(qsizetype written, qsizetype total)>;

    // Fails with "Cannot access products: no user signed in" without a store id.
    ProductsService(const AppDatabase& database, const ModuleMutationGuard& guard, Clock& clock,
                    bool demo, const std::optional<QString>& storeId);

    // "users/<store>/products"; the same failure without a store.
    static QString productsPath(const std::optional<QString>& storeId);
    // A trimmed http(s) address, or null for anything else (assets, files, other schemes).
    static QVariant sanitizeImageUrl(const std::optional<QString>& url);

    const CollectionReference& collection() const { return m_collection; }

    QCoro::Task<QString> addProduct(ProductModel product);
    QCoro::Task<> updateProduct(ProductModel product);
    // Writes only the given keys of the product, so what others changed meanwhile (a sale's
    // stock, another till's edit) stays; the guard and the wait are those of updateProduct.
    QCoro::Task<> updateProductFields(QString productId, QVariantMap fields);
    // Moves the stock by `difference` as one atomic increment, so a sale made meanwhile is
    // kept, and stamps the change time; the guard and the wait are those of updateProduct.
    QCoro::Task<> adjustStock(QString productId, qint64 difference);
    QCoro::Task<> deleteProduct(QString productId);
    // One atomic increment by minus the quantity; the product is not read and stock may go
    // below zero. Awaits the acknowledgement without a limit.
    QCoro::Task<> decrementStock(QString productId, qint64 quantity);
    // The same decrement as part of a sale: it rides the sale's own right (create on
    // "/billing"), so a cashier's sale lowers stock without the right to edit products.
    QCoro::Task<> decrementStockForSale(QString productId, qint64 quantity);
    // Batches of at most 490, one after another; progress after each. A failed commit keeps
    // the batches before it.
    QCoro::Task<qsizetype> addProductsBatch(QList<ProductModel> products, Progress onProgress);

private:
    QCoro::Task<> writeDecrement(QString productId, qint64 quantity);
    // A single write waits at most 8 seconds; after that it counts as queued.
    QCoro::Task<> commitWithOfflineFallback(QCoro::Task<> write);

    const AppDatabase& m_database;
    const ModuleMutationGuard& m_guard;
    Clock& m_clock;
    bool m_demo;
    CollectionReference m_collection;
};
