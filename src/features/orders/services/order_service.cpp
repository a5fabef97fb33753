/*
 * Turns order actions into guarded writes on the active store's documents and maps order snapshots
 * to models. A method that alters a stored order wraps its rules in a callback, and changeOrder or
 * closeOrder runs that callback inside a transaction, or against the device's copy when the
 * transaction ends as Unavailable. The callbacks can therefore run more than once, so they work
 * only from the order handed to them and overwrite what an earlier run left. Results leave a
 * transaction through shared pointers, since its handler returns nothing. Placing and closing a
 * dine-in order also touch the table's document, and completion offline races the commit, the
 * local snapshot and a time limit.
 */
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
#include "core/data/db/write_batch.h"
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
    // Stays empty when the document did not exist, which is how callers learn of a missing order.
    std::optional<OrderModel> order;
};

// A document that exists but cannot be read as an order throws instead of passing for a missing
// one. The kind is Internal, so the handlers that look for Unavailable do not take it for being
// offline.
OrderModel orderOf(const DocumentSnapshot& snapshot, const Clock& clock)
{
    ReadResult<OrderModel> order = readRecord<OrderModel>(snapshot, clock);
    if (!order)
        throw DatabaseError(DatabaseError::Kind::Internal, order.error());
    return order.take();
}

// The handler changeOrder gives to the transaction. The document, callback and outcome come by
// value because the coroutine still needs them after it has suspended on the read.
QCoro::Task<> readAndChange(Transaction& transaction, DocumentReference document, OrderChange change,
                            std::shared_ptr<ChangeOutcome> outcome, const Clock* clock)
{
    const DocumentSnapshot snapshot = co_await transaction.get(document);
    // A replay starts from a clean outcome: if the order was there on the first run and gone on
    // the second, the first run's copy must not be reported.
    outcome->read = false;
    outcome->order.reset();
    if (snapshot.exists()) {
        const OrderModel order = orderOf(snapshot, *clock);
        // A refusal is thrown from here, before any update is added to the transaction, so a
        // refused change writes nothing.
        const std::optional<QVariantMap> fields = change(order);
        if (fields)
            transaction.update(document, *fields);
        // This is the order as read, without the change. A caller that needs the changed order has
        // its callback store it, as addItemsToOrder does.
        outcome->order = order;
    }
    outcome->read = true;
}

// Amending and cancelling use both refusals. Completing uses only the cancelled one, because
// billing a billed order again is accepted.
void refuseClosed(const OrderModel& order)
{
    if (order.status == OrderStatus::billed)
        throw OrderRefusal(QStringLiteral("Order #%1 is already billed.").arg(order.orderNumber));
    if (order.status == OrderStatus::cancelled)
        throw OrderRefusal(QStringLiteral("Order #%1 is already cancelled.").arg(order.orderNumber));
}

// Lines are stored as one list field, so changing a single line rewrites them all. That is why
// callers build the list from the order just read and not from one a screen holds.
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

// The order a table's document says it holds; none for a free table or a missing document.
QString heldOrderOf(const DocumentSnapshot& table)
{
    if (!table.exists())
        return {};
    const QVariant held = table.get(FieldPath(QStringLiteral("currentOrderId")));
    return held.isNull() ? QString() : held.toString();
}

// Reads the raw status instead of the whole model, so a holder whose other fields cannot be read
// still gets an answer. A missing document is not open; a missing or unknown status counts as
// open, which keeps the table with its holder.
bool isOpenOrder(const DocumentSnapshot& order)
{
    if (!order.exists())
        return false;
    const QString status = order.get(FieldPath(QStringLiteral("status"))).toString();
    return status != QLatin1String("billed") && status != QLatin1String("cancelled");
}

// Closing an order frees its table unless another open order holds it: `holder` is the
// document of the order the table names when that is not the closing one.
bool freesTable(const DocumentSnapshot& table, const std::optional<DocumentSnapshot>& holder)
{
    // No holder means the table names no order or the closing one, and it is freed. If it names
    // another order, it is freed when that one is billed, cancelled or gone, and kept when that
    // one is, say, preparing.
    return table.exists() && !(holder && isOpenOrder(*holder));
}

// A table another open order holds takes no new order.
void refuseSeatedTable(const OrderModel& order, const QString& held, const DocumentSnapshot& holder)
{
    // Passes a free table, one already held by this same order, and one whose holder is closed or
    // missing. An id left behind by a finished order therefore does not block the table.
    if (held.isEmpty() || held == order.id || !isOpenOrder(holder))
        return;
    throw OrderRefusal(QStringLiteral("%1 already has an open order (#%2). Add the items to that order or choose "
                                      "another table.")
                           .arg(order.tableName.value_or(QStringLiteral("This table")))
                           .arg(holder.get(FieldPath(QStringLiteral("orderNumber"))).toLongLong()));
}

// Writes a new order and its table's mark together. The table and its holder are read before the
// first write, the order Firestore transactions require, so keep new reads above the set.
QCoro::Task<> seatInTransaction(Transaction& transaction, DocumentReference order, QVariantMap data,
                                DocumentReference table, OrderModel placed)
{
    const DocumentSnapshot seat = co_await transaction.get(table);
    const QString held = heldOrderOf(seat);
    std::optional<DocumentSnapshot> holder;
    if (!held.isEmpty() && held != placed.id)
        holder = co_await transaction.get(order.parent().doc(held));
    // Throws before anything is written, so a refused order leaves no document behind.
    if (holder)
        refuseSeatedTable(placed, held, *holder);
    transaction.set(order, data);
    // Updating a document that does not exist would fail the whole transaction, so an order for a
    // deleted table is saved without a mark.
    if (seat.exists())
        transaction.update(table, TableService::statusFields(order.database(), TableStatus::occupied, placed.id));
}

// Closes the order (billed or cancelled) and frees its table unless another open order holds it;
// `closing` refuses what may not be closed and says whether anything is to be written.
using Closing = std::function<bool(const OrderModel& order)>;

// Reads the order, then its table, then the table's other holder if there is one, and only then
// writes. Each read depends on the one before it, and all of them must stay above the updates.
QCoro::Task<> closeInTransaction(Transaction& transaction, DocumentReference document, QString tables,
                                 OrderStatus status, Closing closing, std::shared_ptr<std::optional<OrderModel>> read,
                                 const Clock* clock)
{
    const DocumentSnapshot snapshot = co_await transaction.get(document);
    // Cleared on each run, so a replay that finds the order gone does not report the copy from an
    // earlier run.
    read->reset();
    if (!snapshot.exists())
        co_return;
    // Stored before `closing` is asked, so the caller can tell a missing order (empty) from one
    // that needed no write (filled).
    const OrderModel order = orderOf(snapshot, *clock);
    *read = order;
    // Either a throw or a false here ends the handler with the order and the table untouched.
    if (!closing(order))
        co_return;
    std::optional<DocumentSnapshot> table;
    std::optional<DocumentSnapshot> holder;
    if (order.tableId) {
        table = co_await transaction.get(document.database().doc(tables + QLatin1Char('/') + *order.tableId));
        // The holder is fetched only when the table names a different order; for the closing order
        // itself the answer is already known.
        if (const QString held = heldOrderOf(*table); !held.isEmpty() && held != order.id)
            holder = co_await transaction.get(document.parent().doc(held));
    }
    const Database database = document.database();
    // The status and the table's release belong to one transaction, so no reader of the store
    // finds the order closed with its own release missing because the second write failed.
    transaction.update(document, {{QStringLiteral("status"), enumName(status)},
                                  {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}});
    if (table && freesTable(*table, holder))
        transaction.update(table->reference(), TableService::statusFields(database, TableStatus::available, std::nullopt));
}

}  // namespace

// Only references are kept, and coroutines and streams go on using them after a call has returned,
// so the services and the clock must outlive this object and its streams.
OrderService::OrderService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                           const ModuleMutationGuard& guard, TableService& tables, ErrorLoggingService& errorLog,
                           Clock& clock)
    : m_database(database), m_activeStore(activeStore), m_guard(guard), m_tables(tables), m_errorLog(errorLog),
      m_clock(clock)
{
}

// The base path is asked for on each call, so a change of store shows in the next call, while
// references, queries and streams already made keep the path they were built with.
CollectionReference OrderService::orders() const
{
    const QString base = m_activeStore.basePath();
    if (base.isEmpty())
        throw DatabaseError::state(QStringLiteral("No active store selected."));
    return m_database.database().collection(base + QStringLiteral("/orders"));
}

// An empty list passes the first test and gives served, so callers should have lines before
// asking. One served and one ready line give ready; one ready and one preparing give preparing;
// one ready line beside one that is neither ready, served nor preparing gives none.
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

// Bounds the wait, not the write: a QCoro task starts when it is created, so the write is already
// under way when it is handed over here.
QCoro::Task<> OrderService::commitWithOfflineFallback(QCoro::Task<> write)
{
    WriteWait wait;
    wait.limit = orderWriteWait;
    wait.clock = &m_clock;
    wait.timeoutLine = QStringLiteral("⚠️ Order write timed out; treating as queued local write");
    co_await awaitWrite(std::move(write), std::move(wait));
}

// Builds the whole order on the device, then saves it by one of two ways: seatOrder's transaction
// for a dine-in order with a table, or a plain set. The plain set also serves when seatOrder
// reports that the transaction could not run offline.
QCoro::Task<OrderModel> OrderService::createOrder(OrderRequest request)
{
    co_await m_guard.requireAction(ordersRoute, PermissionAction::create);
    OrderModel order;
    // The id is made once, before any write, so a replayed transaction, the offline write and the
    // table's mark all name the same document.
    order.id = generateSafeId(QStringLiteral("order"), m_clock);
    order.orderNumber = generateBillNumber(m_clock);
    order.createdAt = m_clock.now();
    order.updatedAt = order.createdAt;
    order.items = request.items;
    // Quantities are pulled into range instead of refused: 0 and -3 become 1, and 12000 becomes
    // 9999.
    for (OrderItem& item : order.items)
        item.quantity = std::clamp<qint64>(item.quantity, 1, maxQuantity);
    order.orderType = request.orderType;
    order.tableId = request.tableId;
    order.tableName = request.tableName;
    order.notes = request.notes;
    order.isRush = request.isRush;
    order.isVip = request.isVip;
    const QVariantMap data = order.toFirestore();
    // Both conditions count: an order of another type keeps its table id but neither checks nor
    // occupies the table.
    const bool seats = order.tableId && order.orderType == OrderType::dineIn;
    bool seated = false;
    // A refusal or an unconfirmed transaction throws out of here, so the plain write below is
    // reached only after a false result or when no table is involved.
    if (seats)
        seated = co_await seatOrder(order, data);
    if (seated) {

        qDebug().noquote() << QStringLiteral("✅ Created order #%1 for %2").arg(order.orderNumber).arg(placeOf(order));
        co_return OrderModel(order);
    }
    QCoro::Task<> write = orders().doc(order.id).set(data);
    co_await commitWithOfflineFallback(std::move(write));

    if (seats) {
        // The order has already been written at this point. Letting a table error out would make a
        // saved order look failed and invite placing it twice, so it ends in the log.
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

// Tries the transaction first and falls back to judging the table by the device's copy only when
// the store could not be reached.
QCoro::Task<bool> OrderService::seatOrder(OrderModel order, QVariantMap data)
{
    const DocumentReference document = orders().doc(order.id);
    const DocumentReference table = m_tables.tables().doc(*order.tableId);
    // The lambda is no coroutine itself; it copies its captures into seatInTransaction's
    // parameters. A running handler thus does not depend on the lambda staying alive, and a replay
    // gets fresh copies.
    std::function<QCoro::Task<>(Transaction&)> step = [document, data, table, order](Transaction& transaction) {
        return seatInTransaction(transaction, document, data, table, order);
    };
    try {
        QCoro::Task<> seat = document.database().runTransaction(std::move(step));
        co_await withTimeout(std::move(seat), orderWriteWait, m_clock);
        co_return true;
    } catch (const DatabaseError& error) {
        // Unavailable: the engine could not reach the store of record and sent nothing.
        if (error.kind() != DatabaseError::Kind::Unavailable)
            throw;
    } catch (const TimeoutError&) {
        // A time-out does not tell whether the transaction committed. It is therefore not handled
        // as offline, where the order would be written again, but reported as unknown.
        throw OrderTimeout(QStringLiteral("Placing the order was not confirmed. Check the orders list before placing "
                                          "it again."));
    }
    qDebug().noquote() << "⚠️ Order transaction refused offline; seating by this device's copy";
    // Reached only after Unavailable. The same refusal applies, though it can only see what this
    // device knows about the table and its holder.
    const DocumentSnapshot seat = co_await table.get();
    const QString held = heldOrderOf(seat);
    if (!held.isEmpty() && held != order.id) {
        const DocumentSnapshot holder = co_await orders().doc(held).get();
        refuseSeatedTable(order, held, holder);
    }
    // Tells createOrder that nothing has been written yet: it must save the order and mark the
    // table itself.
    co_return false;
}

// Returns the amended order that the callback built, not the one read back. Each run overwrites
// `amended`, so after a replay it matches the run that committed.
QCoro::Task<OrderModel> OrderService::addItemsToOrder(QString orderId, QList<OrderItem> items)
{
    co_await m_guard.requireAction(ordersRoute, PermissionAction::update);
    auto amended = std::make_shared<OrderModel>();
    Clock* clock = &m_clock;
    const Change change = [items, amended, clock](const OrderModel& order) -> std::optional<QVariantMap> {
        refuseClosed(order);
        // Counted from the stored order inside the callback. With 2 stored, the new lines get 3;
        // if another till takes 3 first, the replay reads 3 and these lines get 4.
        const qint64 next = order.currentKotNumber + 1;
        QList<OrderItem> lines = order.items;
        // Any ticket number the caller set on an added line is replaced, while lines already in
        // the order keep theirs. This is what lets a ticket be matched to its own lines.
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
        // updatedAt is taken from the amended copy, not from a server timestamp, so the returned
        // order and the stored one carry the same time.
        QVariantMap fields{{QStringLiteral("items"), linesOf(lines)},
                           {QStringLiteral("currentKotNumber"), next},
                           {QStringLiteral("updatedAt"), QVariant::fromValue(amended->updatedAt)}};
        // Status is written only when it moved. Adding to a preparing order leaves the field out,
        // and adding to a served one writes placed.
        if (amended->status != order.status)
            fields.insert(QStringLiteral("status"), enumName(amended->status));
        return fields;
    };
    // An empty result means the last run found no order. `amended` then holds nothing usable, so
    // the check below must come before its first use.
    const std::optional<OrderModel> read = co_await changeOrder(orderId, change, true);
    if (!read)
        throw OrderRefusal(QStringLiteral("Order not found: ") + orderId);
    qDebug().noquote() << QStringLiteral("✅ Added %1 items to order #%2 (KOT #%3)")
                              .arg(items.size())
                              .arg(amended->orderNumber)
                              .arg(amended->currentKotNumber);
    co_return OrderModel(*amended);
}

// A line is addressed by its position in the stored list. Amendments append and status changes
// keep the order of lines, so an index a screen holds still points at the same line; code that
// removes or sorts lines would break this.
QCoro::Task<> OrderService::updateItemStatus(QString orderId, qsizetype index, OrderItemStatus status)
{
    const QList<ModuleActionRequirement> rights = lineRights();
    co_await m_guard.requireAnyAction(rights);
    const Database database = orders().doc(orderId).database();
    const Change change = [index, status, database](const OrderModel& order) -> std::optional<QVariantMap> {
        // Checked against the order read in this run, not against the list the caller saw. With 3
        // lines, 0 to 2 are accepted.
        if (index < 0 || index >= order.items.size())
            return std::nullopt;
        QList<OrderItem> lines = order.items;
        lines[index].status = status;
        QVariantMap fields{{QStringLiteral("items"), linesOf(lines)},
                           {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}};
        // When the lines decide nothing, the field is left out of the update and the stored status
        // remains.
        if (const std::optional<OrderStatus> derived = derivedStatus(lines))
            fields.insert(QStringLiteral("status"), enumName(*derived));
        return fields;
    };
    // False means that offline the device copy's write is awaited without the 8 s limit.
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

// The order's status is given by the caller and not derived from the lines, so an order without
// lines also gets it. Callers must pass a matching pair, as the two methods above do.
QCoro::Task<> OrderService::markAll(QString orderId, OrderItemStatus lineStatus, OrderStatus orderStatus)
{
    const QList<ModuleActionRequirement> rights = lineRights();
    co_await m_guard.requireAnyAction(rights);
    const Database database = orders().doc(orderId).database();
    const Change change = [lineStatus, orderStatus, database](const OrderModel& order) -> std::optional<QVariantMap> {
        QList<OrderItem> lines = order.items;
        for (OrderItem& line : lines)
            line.status = lineStatus;
        // Fields are returned even when the lines already had this status, so a repeated call
        // still writes and moves updatedAt.
        return QVariantMap{{QStringLiteral("items"), linesOf(lines)},
                           {QStringLiteral("status"), enumName(orderStatus)},
                           {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}};
    };
    co_await changeOrder(orderId, change, false);
}

// Reads once, without asking the guard. A missing order gives nothing, while a document that
// cannot be read as an order throws.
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
    // Returns true or throws, so a cancellation that is not refused always has something to write.
    const Closing closing = [](const OrderModel& order) {
        refuseClosed(order);
        return true;
    };
    const Closed closed = co_await closeOrder(orderId, OrderStatus::cancelled, closing);
    // Filled only on the offline path; after a committed transaction there is nothing left to
    // send. A missing order gives neither a batch nor an error, and the call just ends.
    if (closed.queued)
        co_await commitWithOfflineFallback(commitBatch(*closed.queued));
    if (closed.order)
        qDebug().noquote() << QStringLiteral("❌ Order #%1 cancelled").arg(closed.order->orderNumber);
}

// Has two kinds of success. With `queued` empty nothing remains to be done; with it filled nothing
// has been written yet and the caller must commit the batch. The commit is left to the callers
// because they wait differently: cancelling by the bounded write wait, completing by a race.
QCoro::Task<OrderService::Closed> OrderService::closeOrder(QString orderId, OrderStatus status, Closing closing)
{
    const DocumentReference document = orders().doc(orderId);
    const QString tables = m_tables.tables().path();
    auto read = std::make_shared<std::optional<OrderModel>>();
    const Clock* clock = &m_clock;
    std::function<QCoro::Task<>(Transaction&)> step = [document, tables, status, closing, read,
                                                       clock](Transaction& transaction) {
        return closeInTransaction(transaction, document, tables, status, closing, read, clock);
    };
    Closed closed;
    try {
        co_await document.database().runTransaction(std::move(step));
        // Taken after the transaction has ended, so it is the copy read by the last run.
        closed.order = *read;
        co_return closed;
    } catch (const DatabaseError& error) {
        // Unavailable: the engine could not reach the store of record and sent nothing.
        if (error.kind() != DatabaseError::Kind::Unavailable)
            throw;
    }
    qDebug().noquote() << "⚠️ Order transaction refused offline; closing by this device's copy";
    const DocumentSnapshot snapshot = co_await document.get();
    if (!snapshot.exists())
        co_return closed;
    closed.order = orderOf(snapshot, m_clock);
    // Noted before `closing` is asked, because an order billed earlier stops there and
    // completeOrder still has to say whether that billing has been sent.
    closed.pendingCopy = snapshot.metadata().hasPendingWrites;
    if (!closing(*closed.order))
        co_return closed;
    const Database database = document.database();
    // One batch carries the order and its table, so offline the two changes are also applied and
    // sent together.
    WriteBatch batch = database.batch();
    batch.update(document, {{QStringLiteral("status"), enumName(status)},
                            {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}});
    if (closed.order->tableId) {
        const DocumentReference table = m_tables.tables().doc(*closed.order->tableId);
        const DocumentSnapshot seat = co_await table.get();
        std::optional<DocumentSnapshot> holder;
        // Starts true because a table that names no other order leaves nothing to find out.
        bool holderKnown = true;
        if (const QString held = heldOrderOf(seat); !held.isEmpty() && held != orderId) {
            try {
                holder = co_await orders().doc(held).get();
                // A holder missing from this device is treated as unknown, so the table is kept.
                // The transaction reads the store itself and there takes a missing holder as gone,
                // which frees the table.
                holderKnown = holder->exists();
            } catch (const std::exception&) {
                holderKnown = false;
            }
            // A holder this device has not seen may be open: the table stays as it is.
        }
        if (holderKnown && freesTable(seat, holder))
            batch.update(table, TableService::statusFields(database, TableStatus::available, std::nullopt));
    }
    closed.queued = batch;
    co_return closed;
}

// Runs `change` in a transaction and, if that was refused offline, once more on the device's copy.
// The callback must accept this second run after the first had no effect.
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
        // C++ forbids co_await inside a catch handler, so the handler only leaves this flag and
        // the fallback runs after the try block.
        refusedOffline = true;
    }
    if (!refusedOffline)
        co_return std::optional<OrderModel>(outcome->order);
    qDebug().noquote() << "⚠️ Order transaction refused offline; changing this device's copy";
    co_return co_await changeDeviceCopy(document, std::move(change), bounded);
}

// Applies the same callback, and so the same refusals, to a plain read followed by an update.
// Nothing here notices a change made between the two.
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

// Closes the order as billed and reports how far that got. Online the answer comes straight from
// closeOrder; offline it is settled by awaitCompletion.
QCoro::Task<OrderCompletionResult> OrderService::completeOrder(QString orderId)
{
    const QList<ModuleActionRequirement> rights{{ordersRoute, PermissionAction::update},
                                                {QStringLiteral("/billing"), PermissionAction::create}};
    co_await m_guard.requireAnyAction(rights);
    const DocumentReference document = orders().doc(orderId);
    // Three outcomes: cancelled throws, billed returns false so that nothing is written and the
    // call still succeeds, and the remaining statuses return true and are billed.
    const Closing closing = [](const OrderModel& order) {
        if (order.status == OrderStatus::cancelled)
            refuseClosed(order);
        return order.status != OrderStatus::billed;
    };
    std::optional<Closed> closed;
    try {
        QCoro::Task<Closed> close = closeOrder(orderId, OrderStatus::billed, closing);
        // The limit covers only this step. Offline, awaitCompletion starts a limit of its own, so
        // a caller may wait up to 10 s plus 10 s.
        closed = co_await withTimeout(std::move(close), completionWait, m_clock);
    } catch (const TimeoutError&) {
        // The transaction may still commit after the wait has ended, so the text says it is
        // unconfirmed and asks for a check before retrying.
        throw OrderTimeout(notConfirmed);
    } catch (const DatabaseError& error) {
        // Only database errors are logged here. A refusal is an answer for the user and passes
        // through without an entry.
        const QVariantMap context{{QStringLiteral("operation"), QStringLiteral("completeOrder")},
                                  {QStringLiteral("orderPath"), document.path()}};
        m_errorLog.logError(error.message(), context);
        throw;
    }
    // Unlike cancelling, completing a missing order is an error, since the caller needs a result
    // to act on.
    if (!closed->order)
        throw DatabaseError::state(QStringLiteral("Cannot complete missing order ") + orderId + QStringLiteral("."));
    if (closed->queued)
        co_return co_await awaitCompletion(*closed->queued, document);
    // Committed on the store of record, or billed before: pending while this device's copy
    // still waits to be sent.
    co_return closed->pendingCopy ? OrderCompletionResult::pending : OrderCompletionResult::synced;
}

namespace {

// The first of the commit's outcome, a pending local copy and the time limit.
struct CompletionRace
{
    Completion decided;
    OrderCompletionResult result = OrderCompletionResult::synced;

    // The first outcome wins. If the local snapshot has settled it as pending, a commit confirmed
    // a moment later does not turn it into synced.
    void settle(OrderCompletionResult value)
    {
        if (decided.isDone())
            return;
        // Set before finish(), so whoever resumes on the completion finds the value in place.
        result = value;
        decided.finish();
    }
    // Ignored once decided: a time limit or a commit error that comes late cannot undo a result
    // already given.
    void fail(std::exception_ptr error)
    {
        if (!decided.isDone())
            decided.fail(std::move(error));
    }
};

// Runs on its own and may outlast awaitCompletion, for instance when the batch is sent after
// reconnecting. It therefore owns its batch and path, shares the race, and holds the log through a
// QPointer that turns null when the log is destroyed.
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
    // Logged whether or not the race is decided. When the caller was already told pending, this
    // entry is the one trace here of a commit that failed later.
    if (errorLog) {
        const QVariantMap context{{QStringLiteral("operation"), QStringLiteral("completeOrder")},
                                  {QStringLiteral("orderPath"), orderPath}};
        errorLog->logError(errorText(failure), context);
    }
    race->fail(failure);
}

}  // namespace

// Waits for whichever comes first: the commit's end, the device's copy showing the order billed, a
// stream error or the time limit. The race is shared because the commit's coroutine can still
// report to it after this method has returned.
QCoro::Task<OrderCompletionResult> OrderService::awaitCompletion(WriteBatch batch, DocumentReference order)
{
    auto race = std::make_shared<CompletionRace>();
    // Listening before the commit starts, so the local snapshot it makes is always seen.
    StreamSubscription subscription = order.snapshots(true).listen(
        nullptr,
        [race](const DocumentSnapshot& snapshot) {
            // All three conditions are needed. A pending change of a line, with the order still
            // served, does not count, nor does a billed copy with nothing waiting to be sent.
            if (snapshot.metadata().hasPendingWrites && snapshot.exists()
                && snapshot.get(FieldPath(QStringLiteral("status"))) == QVariant(enumName(OrderStatus::billed)))
                race->settle(OrderCompletionResult::pending);
        },
        [race](std::exception_ptr error) { race->fail(std::move(error)); });
    // Deliberately not awaited: the QCoro task has started and goes on when its handle is dropped.
    // Awaiting it would hold the caller until the store answers, which offline may take long.
    followCompletionCommit(std::move(batch), race, QPointer<ErrorLoggingService>(&m_errorLog), order.path());
    // Kept in a local so that the alarm lives as long as the wait below.
    const std::unique_ptr<ClockAlarm> limit = m_clock.callAfter(completionWait, [race] {
        race->fail(std::make_exception_ptr(OrderTimeout(OrderService::notConfirmed)));
    });
    std::exception_ptr failure;
    try {
        co_await race->decided.wait();
    } catch (...) {
        // Held back instead of passed on at once, so the subscription is cancelled after a failure
        // as well as after a result.
        failure = std::current_exception();
    }
    subscription.cancel();
    if (failure)
        std::rethrow_exception(failure);
    qDebug().noquote() << "Order completion " + order.id() + ": " + enumName(race->result);
    co_return OrderCompletionResult(race->result);
}

// The query filters by status and the sorting is done here on each snapshot. The query is built
// once, so a stream stays with the store that was active when it was asked for.
SnapshotStream<QList<OrderModel>> OrderService::ordersWithStatus(const QList<OrderStatus>& statuses,
                                                                bool newestFirst) const
{
    QVariantList names;
    for (OrderStatus status : statuses)
        names.append(enumName(status));
    const Query query = orders().where(FieldPath(QStringLiteral("status")), FilterOperator::WhereIn, names);
    // Captured by reference in the mapper, which runs for as long as the stream does, so the clock
    // has to outlive it.
    const Clock& clock = m_clock;
    return mapStream<QList<OrderModel>>(query.snapshots(), [&clock, newestFirst](const QuerySnapshot& snapshot) {
        QList<OrderModel> list = readRecords<OrderModel>(snapshot, clock);
        // With newestFirst, an order from 10:05 comes before one from 10:00. The stable sort keeps
        // orders with equal times in the snapshot's order, so they do not swap places by chance.
        std::stable_sort(list.begin(), list.end(), [newestFirst](const OrderModel& a, const OrderModel& b) {
            return newestFirst ? b.createdAt < a.createdAt : a.createdAt < b.createdAt;
        });
        return list;
    });
}

SnapshotStream<QList<OrderModel>> OrderService::kitchenOrdersStream() const
{
    // An order leaves this list once its status becomes ready, and returns when added items set it
    // back to placed.
    return ordersWithStatus({OrderStatus::placed, OrderStatus::preparing}, false);
}

SnapshotStream<QList<OrderModel>> OrderService::activeOrdersStream() const
{
    // Billed and cancelled are left out, so closing an order removes it from the list with the
    // next snapshot.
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
        // A document that cannot be read as an order throws here and is not shown as a missing
        // one.
        return std::optional<OrderModel>(orderOf(snapshot, clock));
    });
}
