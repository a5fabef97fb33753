#pragma once
#include "domain/records/cart_item.h"
#include "features/notifications/models/notification_model.h"
#include "models/product_model.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

class NotificationFirestoreService;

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
    // The alert the user is sent: from the system, with the product's page as its route.
    NotificationModel notification() const;

    // One alert per sold line whose product is listed with a threshold; `products` hold the
    // stock from before the sale.
    static QList<LowStockAlert> forSale(const QList<CartItem>& sold, const QList<ProductModel>& products);

    friend bool operator==(const LowStockAlert&, const LowStockAlert&) = default;
};

// Sends alerts into a user's notifications; a failure is printed, never thrown.
class LowStockNotifier
{
public:
    explicit LowStockNotifier(const NotificationFirestoreService& notifications) : m_notifications(notifications) {}
    virtual ~LowStockNotifier() = default;
    virtual QCoro::Task<> sendToUser(LowStockAlert alert, QString userId);

private:
    const NotificationFirestoreService& m_notifications;
};
