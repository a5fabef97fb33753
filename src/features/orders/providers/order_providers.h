#pragma once
#include "core/providers/provider.h"
#include "models/order_model.h"

#include <QList>
#include <optional>

// The orders the kitchen still cooks (placed, preparing), oldest first, live. Made again on a
// demo's start, end or reset and on a store or user switch.
class KitchenOrdersProvider : public StreamProvider<QList<OrderModel>>
{
    SnapshotStream<QList<OrderModel>> build(ProviderRef ref) override;
};

// The open orders (placed, preparing, ready, served), newest first, live; made again like the
// kitchen's.
class ActiveOrdersProvider : public StreamProvider<QList<OrderModel>>
{
    SnapshotStream<QList<OrderModel>> build(ProviderRef ref) override;
};

// One order by id (the family key), live: the order at each change of its document, none while
// it does not exist. The detail page and the order's billing page share it.
class OrderDetailProvider : public StreamProvider<std::optional<OrderModel>>
{
    SnapshotStream<std::optional<OrderModel>> build(ProviderRef ref) override;
};

// The order type the orders list shows, none for all. The orders feature holds it for the
// run, so the choice stays when the list is left and opened again.
class OrderTypeFilterProvider : public Provider<std::optional<OrderType>>
{
public:
    void select(std::optional<OrderType> type) { setValue(type); }

private:
    std::optional<OrderType> build(ProviderRef) override { return value(); }
};

// The open orders of the chosen type, in the same order; loading and failures pass through.
class FilteredActiveOrdersProvider : public StreamProvider<QList<OrderModel>>
{
    SnapshotStream<QList<OrderModel>> build(ProviderRef ref) override;

public:
    static QList<OrderModel> ofType(const QList<OrderModel>& orders, std::optional<OrderType> type);
};
