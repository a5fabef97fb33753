/*
 * Works out which products a sale leaves at or under their threshold and words the notification
 * about it. forSale does the choosing from the cart and the stock before the sale;
 * LowStockNotifier then turns one alert at a time into a notification and passes it on.
 */
#include "features/billing/services/low_stock_alerts.h"

#include "features/notifications/services/notification_firestore_service.h"

#include <QHash>

QString LowStockAlert::title() const
{
    return QStringLiteral("Low stock alert for ") + productName;
}

QString LowStockAlert::body() const
{
    return QStringLiteral("Only %1 left in stock (threshold: %2)").arg(remaining).arg(threshold);
}

NotificationModel LowStockAlert::notification() const
{
    NotificationModel notification;
    notification.title = title();
    notification.body = body();
    notification.type = NotificationType::alert;
    notification.targetType = NotificationTargetType::user;
    notification.data = QVariantMap{{QStringLiteral("route"), QStringLiteral("/product/") + productId}};
    return notification;
}

QList<LowStockAlert> LowStockAlert::forSale(const QList<CartItem>& sold, const QList<ProductModel>& products)
{
    // The pointers refer into `products`, which must stay unchanged while they are used. If an id
    // occurs twice, the later product wins.
    QHash<QString, const ProductModel*> byId;
    for (const ProductModel& product : products)
        byId.insert(product.id, &product);
    QList<LowStockAlert> alerts;
    for (const CartItem& line : sold) {
        const ProductModel* product = byId.value(line.productId);
        if (!product || !product->lowStockAlert)
            continue;
        const qint64 remaining = product->stock - line.quantity;
        // With stock 12 and threshold 5, selling 8 leaves 4 and alerts, selling 6 leaves 6 and
        // does not, and selling 13 gives -1, which is left out.
        if (remaining >= 0 && remaining <= *product->lowStockAlert)
            alerts.append({product->id, product->name, remaining, *product->lowStockAlert});
    }
    return alerts;
}

QCoro::Task<> LowStockNotifier::sendToUser(LowStockAlert alert, QString userId)
{
    co_await m_notifications.sendToUser(alert.notification(), std::move(userId));
}
