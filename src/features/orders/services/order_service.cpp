#include "features/orders/services/order_service.h"

#include "core/async/completion.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/transaction.h"
#include "core/data/write_wait.h"
#include "core/providers/stream_values.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"
#include "features/orders/services/order_errors.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/tables/services/table_service.h"
#include "models/read_record.h"

#include <QDebug>
#include <algorithm>

namespace {

const QString ordersRoute = QStringLiteral("/orders");
const QString kitchenRoute = QStringLiteral("/kitchen");

// Who may move an order's lines: the order pages and the kitchen.
QList<ModuleActionRequirement> lineRights()
{
    return {{ordersRoute, PermissionAction::update}, {kitchenRoute, PermissionAction::update}};
}

using OrderChange = std::function<std::optional<QVariantMap>(const OrderModel&)>;

// What the last run of a transaction's handler read.
struct ChangeOutcome
{
    bool read = false;
    std::optional<OrderModel> order;
};

OrderModel orderOf(const DocumentSnapshot& snapshot, const Clock& clock)
{
    ReadResult<OrderModel> order = readRecord<OrderModel>(snapshot, clock);
    if (!order)
        throw DatabaseError(DatabaseError::Kind::Internal, order.error());
    return order.take();
}

QCoro::Task<> readAndChange(Transaction& transaction, DocumentReference document, OrderChange change,
                            std::shared_ptr<ChangeOutcome> outcome, const Clock* clock)
{
    const DocumentSnapshot snapshot = co_await transaction.get(document);
    outcome->read = false;
    outcome->order.reset();
    if (snapshot.exists()) {
        const OrderModel order = orderOf(snapshot, *clock);
        const std::optional<QVariantMap> fields = change(order);
        if (fields)
            transaction.update(document, *fields);
        outcome->order = order;
    }
    outcome->read = true;
}

void refuseClosed(const OrderModel& order)
{
    if (order.status == OrderStatus::billed)
        throw OrderRefusal(QStringLiteral("Order #%1 is already billed.").arg(order.orderNumber));
    if (order.status == OrderStatus::cancelled)
        throw OrderRefusal(QStringLiteral("Order #%1 is already cancelled.").arg(order.orderNumber));
}

QVariantList linesOf(const QList<OrderItem>& items)
{
    QVariantList lines;
    lines.reserve(items.size());
    for (const OrderItem& item : items)
        lines.append(item.toMap());
    return lines;
}

QString placeOf(const OrderModel& order)
{
    return order.tableName ? *order.tableName : enumLabel(order.orderType);
}

}  // namespace

OrderService::OrderService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                           const ModuleMutationGuard& guard, TableService& tables, ErrorLoggingService& errorLog,
                           Clock& clock)
    : m_database(database), m_activeStore(activeStore), m_guard(guard), m_tables(tables), m_errorLog(errorLog),
      m_clock(clock)
{
}

CollectionReference OrderService::orders() const
{
    const QString base = m_activeStore.basePath();
    if (base.isEmpty())
        throw DatabaseError::state(QStringLiteral("No active store selected."));
    return m_database.database().collection(base + QStringLiteral("/orders"));
}

std::optional<OrderStatus> OrderService::derivedStatus(const QList<OrderItem>& items)
{
    const auto all = [&](auto test) { return std::all_of(items.begin(), items.end(), test); };
    if (all([](const OrderItem& item) { return item.status == OrderItemStatus::served; }))
        return OrderStatus::served;
    if (all([](const OrderItem& item) {
            return item.status == OrderItemStatus::ready || item.status == OrderItemStatus::served;
        }))
        return OrderStatus::ready;
    if (std::any_of(items.begin(), items.end(),
                    [](const OrderItem& item) { return item.status == OrderItemStatus::preparing; }))
        return OrderStatus::preparing;
    return std::nullopt;
}

QCoro::Task<> OrderService::commitWithOfflineFallback(QCoro::Task<> write)
{
    WriteWait wait;
    wait.limit = orderWriteWait;
    wait.clock = &m_clock;
    wait.timeoutLine = QStringLiteral("⚠️ Order write timed out; treating as queued local write");
    co_await awaitWrite(std::move(write), std::move(wait));
}

QCoro::Task<OrderModel> OrderService::createOrder(OrderRequest request)
{
    co_await m_guard.requireAction(ordersRoute, PermissionAction::create);
    OrderModel order;
    order.id = generateSafeId(QStringLiteral("order"), m_clock);
    order.orderNumber = generateBillNumber(m_clock);
    order.createdAt = m_clock.now();
    order.updatedAt = order.createdAt;
    order.items = request.items;
    for (OrderItem& item : order.items)
        item.quantity = std::clamp<qint64>(item.quantity, 1, maxQuantity);
    order.orderType = request.orderType;
    order.tableId = request.tableId;
    order.tableName = request.tableName;
    order.notes = request.notes;
    order.isRush = request.isRush;
    order.isVip = request.isVip;
    const QVariantMap data = order.toFirestore();
    QCoro::Task<> write = orders().doc(order.id).set(data);
    co_await commitWithOfflineFallback(std::move(write));

    if (order.tableId && order.orderType == OrderType::dineIn) {
        try {
            QCoro::Task<> occupy = m_tables.setTableStatus(*order.tableId, TableStatus::occupied, order.id);
            co_await withTimeout(std::move(occupy), tableStatusWait, m_clock);
        } catch (...) {
            qDebug().noquote() << "⚠️ updateTableStatus failed/timed out (order still saved): " +
                                      errorText(std::current_exception());
        }
    }
    qDebug().noquote() << QStringLiteral("✅ Created order #%1 for %2").arg(order.orderNumber).arg(placeOf(order));
    co_return OrderModel(order);
}

QCoro::Task<OrderModel> OrderService::addItemsToOrder(QString orderId, QList<OrderItem> items)
{
    co_await m_guard.requireAction(ordersRoute, PermissionAction::update);
    auto amended = std::make_shared<OrderModel>();
    Clock* clock = &m_clock;
    const Change change = [items, amended, clock](const OrderModel& order) -> std::optional<QVariantMap> {
        refuseClosed(order);
        const qint64 next = order.currentKotNumber + 1;
        QList<OrderItem> lines = order.items;
        for (const OrderItem& item : items) {
            OrderItem added = item;
            added.kotNumber = next;
            added.quantity = std::clamp<qint64>(added.quantity, 1, maxQuantity);
            lines.append(added);
        }
        OrderModel::Changes changes;
        changes.currentKotNumber = next;
        changes.items = lines;
        *amended = order.copyWith(changes, *clock);
        if (order.status == OrderStatus::ready || order.status == OrderStatus::served)
            amended->status = OrderStatus::placed;
        QVariantMap fields{{QStringLiteral("items"), linesOf(lines)},
                           {QStringLiteral("currentKotNumber"), next},
                           {QStringLiteral("updatedAt"), QVariant::fromValue(amended->updatedAt)}};
        if (amended->status != order.status)
            fields.insert(QStringLiteral("status"), enumName(amended->status));
        return fields;
    };
    const std::optional<OrderModel> read = co_await changeOrder(orderId, change, true);
    if (!read)
        throw OrderRefusal(QStringLiteral("Order not found: ") + orderId);
    qDebug().noquote() << QStringLiteral("✅ Added %1 items to order #%2 (KOT #%3)")
                              .arg(items.size())
                              .arg(amended->orderNumber)
                              .arg(amended->currentKotNumber);
    co_return OrderModel(*amended);
}

QCoro::Task<> OrderService::updateItemStatus(QString orderId, qsizetype index, OrderItemStatus status)
{
    const QList<ModuleActionRequirement> rights = lineRights();
    co_await m_guard.requireAnyAction(rights);
    const Database database = orders().doc(orderId).database();
    const Change change = [index, status, database](const OrderModel& order) -> std::optional<QVariantMap> {
        if (index < 0 || index >= order.items.size())
            return std::nullopt;
        QList<OrderItem> lines = order.items;
        lines[index].status = status;
        QVariantMap fields{{QStringLiteral("items"), linesOf(lines)},
                           {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}};
        if (const std::optional<OrderStatus> derived = derivedStatus(lines))
            fields.insert(QStringLiteral("status"), enumName(*derived));
        return fields;
    };
    co_await changeOrder(orderId, change, false);
}

QCoro::Task<> OrderService::markAllItemsReady(QString orderId)
{
    co_await markAll(std::move(orderId), OrderItemStatus::ready, OrderStatus::ready);
}

QCoro::Task<> OrderService::markAllItemsServed(QString orderId)
{
    co_await markAll(std::move(orderId), OrderItemStatus::served, OrderStatus::served);
}

QCoro::Task<> OrderService::markAll(QString orderId, OrderItemStatus lineStatus, OrderStatus orderStatus)
{
    const QList<ModuleActionRequirement> rights = lineRights();
    co_await m_guard.requireAnyAction(rights);
    const Database database = orders().doc(orderId).database();
    const Change change = [lineStatus, orderStatus, database](const OrderModel& order) -> std::optional<QVariantMap> {
        QList<OrderItem> lines = order.items;
        for (OrderItem& line : lines)
            line.status = lineStatus;
        return QVariantMap{{QStringLiteral("items"), linesOf(lines)},
                           {QStringLiteral("status"), enumName(orderStatus)},
                           {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}};
    };
    co_await changeOrder(orderId, change, false);
}

QCoro::Task<std::optional<OrderModel>> OrderService::getOrder(QString orderId) const
{
    const DocumentSnapshot snapshot = co_await orders().doc(orderId).get();
    if (!snapshot.exists())
        co_return std::nullopt;
    co_return std::optional<OrderModel>(orderOf(snapshot, m_clock));
}

QCoro::Task<> OrderService::cancelOrder(QString orderId)
{
    co_await m_guard.requireAction(ordersRoute, PermissionAction::delete_);
    const Database database = orders().doc(orderId).database();
    const Change change = [database](const OrderModel& order) -> std::optional<QVariantMap> {
        refuseClosed(order);
        return QVariantMap{{QStringLiteral("status"), enumName(OrderStatus::cancelled)},
                           {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}};
    };
    const std::optional<OrderModel> order = co_await changeOrder(orderId, change, false);
    if (!order)
        co_return;
    if (order->tableId) {
        QCoro::Task<> free = m_tables.setTableStatus(*order->tableId, TableStatus::available);
        co_await std::move(free);
    }
    qDebug().noquote() << QStringLiteral("❌ Order #%1 cancelled").arg(order->orderNumber);
}

QCoro::Task<std::optional<OrderModel>> OrderService::changeOrder(QString orderId, Change change, bool bounded)
{
    const DocumentReference document = orders().doc(orderId);
    const Database database = document.database();
    auto outcome = std::make_shared<ChangeOutcome>();
    const Clock* clock = &m_clock;
    std::function<QCoro::Task<>(Transaction&)> step = [document, change, outcome, clock](Transaction& transaction) {
        return readAndChange(transaction, document, change, outcome, clock);
    };
    bool refusedOffline = false;
    try {
        co_await database.runTransaction(std::move(step));
    } catch (const DatabaseError& error) {
        // Unavailable: the engine could not reach the store of record and sent nothing.
        if (error.kind() != DatabaseError::Kind::Unavailable)
            throw;
        refusedOffline = true;
    }
    if (!refusedOffline)
        co_return std::optional<OrderModel>(outcome->order);
    qDebug().noquote() << "⚠️ Order transaction refused offline; changing this device's copy";
    co_return co_await changeDeviceCopy(document, std::move(change), bounded);
}

QCoro::Task<std::optional<OrderModel>> OrderService::changeDeviceCopy(DocumentReference document, Change change,
                                                                       bool bounded)
{
    const DocumentSnapshot snapshot = co_await document.get();
    if (!snapshot.exists())
        co_return std::nullopt;
    const OrderModel order = orderOf(snapshot, m_clock);
    const std::optional<QVariantMap> fields = change(order);
    if (fields) {
        QCoro::Task<> write = document.update(*fields);
        if (bounded)
            co_await commitWithOfflineFallback(std::move(write));
        else
            co_await std::move(write);
    }
    co_return std::optional<OrderModel>(order);
}

QCoro::Task<OrderCompletionResult> OrderService::completeOrder(QString orderId)
{
    const QList<ModuleActionRequirement> rights{{ordersRoute, PermissionAction::update},
                                                {QStringLiteral("/billing"), PermissionAction::create}};
    co_await m_guard.requireAnyAction(rights);
    const DocumentReference document = orders().doc(orderId);
    std::optional<DocumentSnapshot> snapshot;
    try {
        QCoro::Task<DocumentSnapshot> read = document.get();
        snapshot = co_await withTimeout(std::move(read), completionWait, m_clock);
    } catch (const TimeoutError&) {
        throw OrderTimeout(QStringLiteral("Fetching order timed out."));
    }
    if (!snapshot->exists())
        throw DatabaseError::state(QStringLiteral("Cannot complete missing order ") + orderId + QStringLiteral("."));
    const OrderModel order = orderOf(*snapshot, m_clock);
    if (order.status == OrderStatus::cancelled)
        refuseClosed(order);
    if (order.status == OrderStatus::billed)
        co_return snapshot->metadata().hasPendingWrites ? OrderCompletionResult::pending : OrderCompletionResult::synced;

    const Database database = document.database();
    WriteBatch batch = database.batch();
    batch.update(document, {{QStringLiteral("status"), enumName(OrderStatus::billed)},
                            {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}});
    if (order.tableId)
        batch.update(m_tables.tables().doc(*order.tableId),
                     TableService::statusFields(database, TableStatus::available, std::nullopt));
    co_return co_await awaitCompletion(std::move(batch), document);
}

namespace {

// The first of the commit's outcome, a pending local copy and the time limit.
struct CompletionRace
{
    Completion decided;
    OrderCompletionResult result = OrderCompletionResult::synced;

    void settle(OrderCompletionResult value)
    {
        if (decided.isDone())
            return;
        result = value;
        decided.finish();
    }
    void fail(std::exception_ptr error)
    {
        if (!decided.isDone())
            decided.fail(std::move(error));
    }
};

QCoro::Task<> followCompletionCommit(WriteBatch batch, std::shared_ptr<CompletionRace> race,
                                     QPointer<ErrorLoggingService> errorLog, QString orderPath)
{
    std::exception_ptr failure;
    try {
        co_await batch.commit();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        race->settle(OrderCompletionResult::synced);
        co_return;
    }
    if (errorLog) {
        const QVariantMap context{{QStringLiteral("operation"), QStringLiteral("completeOrder")},
                                  {QStringLiteral("orderPath"), orderPath}};
        errorLog->logError(errorText(failure), context);
    }
    race->fail(failure);
}

}  // namespace

QCoro::Task<OrderCompletionResult> OrderService::awaitCompletion(WriteBatch batch, DocumentReference order)
{
    auto race = std::make_shared<CompletionRace>();
    // Listening before the commit starts, so the local snapshot it makes is always seen.
    StreamSubscription subscription = order.snapshots(true).listen(
        nullptr,
        [race](const DocumentSnapshot& snapshot) {
            if (snapshot.metadata().hasPendingWrites && snapshot.exists()
                && snapshot.get(FieldPath(QStringLiteral("status"))) == QVariant(enumName(OrderStatus::billed)))
                race->settle(OrderCompletionResult::pending);
        },
        [race](std::exception_ptr error) { race->fail(std::move(error)); });
    followCompletionCommit(std::move(batch), race, QPointer<ErrorLoggingService>(&m_errorLog), order.path());
    const std::unique_ptr<ClockAlarm> limit = m_clock.callAfter(completionWait, [race] {
        race->fail(std::make_exception_ptr(OrderTimeout(QStringLiteral(
            "Order completion was not confirmed locally or by the server. Check the order status before retrying."))));
    });
    std::exception_ptr failure;
    try {
        co_await race->decided.wait();
    } catch (...) {
        failure = std::current_exception();
    }
    subscription.cancel();
    if (failure)
        std::rethrow_exception(failure);
    qDebug().noquote() << "Order completion " + order.id() + ": " + enumName(race->result);
    co_return OrderCompletionResult(race->result);
}

SnapshotStream<QList<OrderModel>> OrderService::ordersWithStatus(const QList<OrderStatus>& statuses,
                                                                bool newestFirst) const
{
    QVariantList names;
    for (OrderStatus status : statuses)
        names.append(enumName(status));
    const Query query = orders().where(FieldPath(QStringLiteral("status")), FilterOperator::WhereIn, names);
    const Clock& clock = m_clock;
    return mapStream<QList<OrderModel>>(query.snapshots(), [&clock, newestFirst](const QuerySnapshot& snapshot) {
        QList<OrderModel> list = readRecords<OrderModel>(snapshot, clock);
        std::stable_sort(list.begin(), list.end(), [newestFirst](const OrderModel& a, const OrderModel& b) {
            return newestFirst ? b.createdAt < a.createdAt : a.createdAt < b.createdAt;
        });
        return list;
    });
}

SnapshotStream<QList<OrderModel>> OrderService::kitchenOrdersStream() const
{
    return ordersWithStatus({OrderStatus::placed, OrderStatus::preparing}, false);
}

SnapshotStream<QList<OrderModel>> OrderService::activeOrdersStream() const
{
    return ordersWithStatus({OrderStatus::placed, OrderStatus::preparing, OrderStatus::ready, OrderStatus::served},
                            true);
}

SnapshotStream<std::optional<OrderModel>> OrderService::streamOrderById(QString orderId) const
{
    const DocumentReference document = orders().doc(orderId);
    const Clock& clock = m_clock;
    return mapStream<std::optional<OrderModel>>(document.snapshots(), [&clock](const DocumentSnapshot& snapshot) {
        if (!snapshot.exists())
            return std::optional<OrderModel>();
        return std::optional<OrderModel>(orderOf(snapshot, clock));
    });
}
