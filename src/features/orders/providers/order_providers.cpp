/*
 * Builds the live order streams that screens watch, taking them from OrderService. The build()
 * methods here go through serviceOf(), which ties a stream to the demo, store and user it was made
 * for. The filtered list maps the open orders stream with ofType().
 */
#include "features/orders/providers/order_providers.h"

#include "core/providers/stream_values.h"
#include "features/orders/services/order_service.h"

namespace {
OrderService& serviceOf(ProviderRef& ref)
{
    // The results are unused; reading them through ref is what gets the provider made again when
    // one of them changes.
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    return ref.service<OrderService>();
}
}

SnapshotStream<QList<OrderModel>> KitchenOrdersProvider::build(ProviderRef ref)
{
    return serviceOf(ref).kitchenOrdersStream();
}

SnapshotStream<QList<OrderModel>> ActiveOrdersProvider::build(ProviderRef ref)
{
    return serviceOf(ref).activeOrdersStream();
}

SnapshotStream<std::optional<OrderModel>> OrderDetailProvider::build(ProviderRef ref)
{
    return serviceOf(ref).streamOrderById(ref.key().toString());
}

QList<OrderModel> FilteredActiveOrdersProvider::ofType(const QList<OrderModel>& orders, std::optional<OrderType> type)
{
    if (!type)
        return orders;
    QList<OrderModel> chosen;
    for (const OrderModel& order : orders) {
        if (order.orderType == *type)
            chosen.append(order);
    }
    return chosen;
}

SnapshotStream<QList<OrderModel>> FilteredActiveOrdersProvider::build(ProviderRef ref)
{
    // Watched, so choosing another type builds the stream again with the new type captured.
    const std::optional<OrderType> type = ref.watch<OrderTypeFilterProvider>().value();
    return mapStream<QList<OrderModel>>(serviceOf(ref).activeOrdersStream(),
                                        [type](const QList<OrderModel>& orders) { return ofType(orders, type); });
}
