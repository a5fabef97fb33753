#include "features/billing/services/low_stock_alerts.h"

#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QHash>

QString LowStockAlert::title() const
{
    return QStringLiteral("Low stock alert for ") + productName;
}

QString LowStockAlert::body() const
{
    return QStringLiteral("Only %1 left in stock (threshold: %2)").arg(remaining).arg(threshold);
}

QVariantMap LowStockAlert::document(const QVariant& serverTime) const
{
    return {{QStringLiteral("title"), title()},
            {QStringLiteral("body"), body()},
            {QStringLiteral("type"), QStringLiteral("alert")},
            {QStringLiteral("targetType"), QStringLiteral("user")},
            {QStringLiteral("sentBy"), QStringLiteral("system")},
            {QStringLiteral("read"), false},
            {QStringLiteral("readAt"), QVariant()},
            {QStringLiteral("createdAt"), serverTime},
            {QStringLiteral("data"), QVariantMap{{QStringLiteral("route"), QStringLiteral("/product/") + productId}}}};
}

QList<LowStockAlert> LowStockAlert::forSale(const QList<CartItem>& sold, const QList<ProductModel>& products)
{
    QHash<QString, const ProductModel*> byId;
    for (const ProductModel& product : products)
        byId.insert(product.id, &product);
    QList<LowStockAlert> alerts;
    for (const CartItem& line : sold) {
        const ProductModel* product = byId.value(line.productId);
        if (!product || !product->lowStockAlert)
            continue;
        const qint64 remaining = product->stock - line.quantity;
        if (remaining >= 0 && remaining <= *product->lowStockAlert)
            alerts.append({product->id, product->name, remaining, *product->lowStockAlert});
    }
    return alerts;
}

QCoro::Task<> LowStockNotifier::sendToUser(LowStockAlert alert, QString userId)
{
    try {
        const Database database = m_database.database();
        co_await database.collection(QStringLiteral("users/") + userId + QStringLiteral("/notifications"))
            .add(alert.document(AppFieldValue::serverTimestamp(database)));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Failed to send notification to user: ") + errorText(std::current_exception());
    }
}
