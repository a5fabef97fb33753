#pragma once
#include "core/data/db/query.h"
#include "core/data/db/write_batch.h"
#include "features/orders/services/order_completion_result.h"
#include "models/order_model.h"

#include <QCoroTask>
#include <QList>
#include <chrono>
#include <functional>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ErrorLoggingService;
class ModuleMutationGuard;
class TableService;

// What a new order is made of.
struct OrderRequest
{
    QList<OrderItem> items;
    OrderType orderType = OrderType::dineIn;
    std::optional<QString> tableId;
    std::optional<QString> tableName;
    std::optional<QString> notes;
    bool isRush = false;
    bool isVip = false;
};

// The life of a table or counter order in the active store's "orders": its creation with the
// first kitchen ticket number, amendments under the next number, the kitchen states of its
// lines, billing (with its table freed in the same batch) and cancelling, and the live lists
// the kitchen and the orders list watch. Every write passes the mutation guard first.
//
// Several tills change one order at once, so every read-modify-write of an order runs as one
// transaction: the store of record replays it when the order changed meanwhile, and both
// changes stand. Only when the cloud engine refuses a transaction offline, before anything was
// sent, does the change go to the device's copy instead (shown at once, sent on reconnect); a
// change another till made meanwhile can then be overwritten.
class OrderService
{
public:
    static constexpr std::chrono::milliseconds orderWriteWait{8000};
    static constexpr std::chrono::milliseconds tableStatusWait{5000};
    static constexpr std::chrono::milliseconds completionWait{10000};
    static constexpr qint64 maxQuantity = 9999;
    static inline const QString notConfirmed = QStringLiteral(
        "Order completion was not confirmed locally or by the server. Check the order status before retrying.");

    OrderService(const AppDatabase& database, const ActiveStoreManager& activeStore, const ModuleMutationGuard& guard,
                 TableService& tables, ErrorLoggingService& errorLog, Clock& clock);

    // "users/<store>/orders"; fails with "No active store selected." without a store.
    CollectionReference orders() const;

    // The order write waits at most 8 s, then counts as queued. A dine-in order for a table is
    // written with the table marked occupied by it in one transaction, refused when another open
    // order holds the table; offline, the device's copy of the table is judged the same way and
    // the table marked after the order, waiting at most 5 s and only logging a failure.
    QCoro::Task<OrderModel> createOrder(OrderRequest request);
    // The lines under the stored ticket number plus one. A ready or served order goes back to
    // placed so the kitchen sees the new lines; a billed or cancelled one is refused. Only a
    // change of the device's copy (offline) counts as queued after 8 s.
    QCoro::Task<OrderModel> addItemsToOrder(QString orderId, QList<OrderItem> items);
    // Nothing is written for a missing order or an index outside its lines.
    QCoro::Task<> updateItemStatus(QString orderId, qsizetype index, OrderItemStatus status);
    QCoro::Task<> markAllItemsReady(QString orderId);
    QCoro::Task<> markAllItemsServed(QString orderId);
    QCoro::Task<std::optional<OrderModel>> getOrder(QString orderId) const;
    // Marks the order billed and frees its table unless another open order holds it, in one
    // transaction on the store of record: synced once it committed within 10 s. Offline, one
    // batch by this device's copy: pending as soon as that copy shows it billed. Completing a
    // billed order again changes nothing; a cancelled one is refused.
    QCoro::Task<OrderCompletionResult> completeOrder(QString orderId);
    // Refused for a billed or cancelled order; frees the order's table unless another open order
    // holds it, in the same commit.
    QCoro::Task<> cancelOrder(QString orderId);

    // Placed and preparing orders, oldest first.
    SnapshotStream<QList<OrderModel>> kitchenOrdersStream() const;
    // Placed, preparing, ready and served orders, newest first.
    SnapshotStream<QList<OrderModel>> activeOrdersStream() const;
    // The order, or nothing while its document does not exist.
    SnapshotStream<std::optional<OrderModel>> streamOrderById(QString orderId) const;

    // The order status its lines give, first rule first: all served; all ready or served; any
    // preparing; else none, and the stored status stays.
    static std::optional<OrderStatus> derivedStatus(const QList<OrderItem>& items);

private:
    // How closing an order went: the order as read (none when missing), and offline the batch
    // still to be committed, `pendingCopy` when the device's copy read waits to be sent.
    struct Closed
    {
        std::optional<OrderModel> order;
        std::optional<WriteBatch> queued;
        bool pendingCopy = false;
    };
    using Closing = std::function<bool(const OrderModel& order)>;

    // Online: true once the order and its table's mark committed together. Offline: false after
    // the device's copy of the table let it through, the caller then writing as before.
    QCoro::Task<bool> seatOrder(OrderModel order, QVariantMap data);
    // Moves the order to `status` and frees its table, as `closing` (which refuses or says
    // whether to write) allows: one transaction, or offline a batch by the device's copy.
    QCoro::Task<Closed> closeOrder(QString orderId, OrderStatus status, Closing closing);
    // What a change makes of the order as read: the fields to update, or nothing to write.
    using Change = std::function<std::optional<QVariantMap>(const OrderModel& order)>;

    // Reads the order and writes what `change` makes of it; the order as read, or nothing when
    // it does not exist. A transaction is waited for to its end, since nothing of it is on the
    // device before it commits; `bounded`: the device copy's write waits as an amendment does.
    QCoro::Task<std::optional<OrderModel>> changeOrder(QString orderId, Change change, bool bounded);
    QCoro::Task<std::optional<OrderModel>> changeDeviceCopy(DocumentReference document, Change change, bool bounded);
    QCoro::Task<OrderCompletionResult> awaitCompletion(WriteBatch batch, DocumentReference order);
    QCoro::Task<> markAll(QString orderId, OrderItemStatus lineStatus, OrderStatus orderStatus);
    SnapshotStream<QList<OrderModel>> ordersWithStatus(const QList<OrderStatus>& statuses, bool newestFirst) const;
    QCoro::Task<> commitWithOfflineFallback(QCoro::Task<> write);

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    TableService& m_tables;
    ErrorLoggingService& m_errorLog;
    Clock& m_clock;
};
