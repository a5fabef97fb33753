#pragma once
#include "domain/records/cart_item.h"
#include "models/product_model.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

class AppDatabase;

// A product whose stock this sale brings down to its low-stock threshold or below it, but not
// below zero.
struct LowStockAlert
{
    QString productId;
    QString productName;
    qint64 remaining = 0;
    qint64 threshold = 0;

    QString title() const;
    QString body() const;
    // The notification document in the user's "notifications", "createdAt" set by `serverTime`.
    QVariantMap document(const QVariant& serverTime) const;

    // One alert per sold line whose product is listed with a threshold; `products` hold the
    // stock from before the sale.
    static QList<LowStockAlert> forSale(const QList<CartItem>& sold, const QList<ProductModel>& products);

    friend bool operator==(const LowStockAlert&, const LowStockAlert&) = default;
};

// Sends alerts into a user's notifications; a failure is printed, never thrown.
class LowStockNotifier
{
public:
    explicit LowStockNotifier(const AppDatabase& database) : m_database(database) {}
    virtual ~LowStockNotifier() = default;
    virtual QCoro::Task<> sendToUser(LowStockAlert alert, QString userId);

private:
    const AppDatabase& m_database;
};
