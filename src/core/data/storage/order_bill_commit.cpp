/*
 * Commits an order's bill together with the documents that must change with it: first as a
 * transaction, then, if that fails as Unavailable, as one batch judged by cached copies. Both
 * routes read the bill, the order, the table the order names, the other order that table may name,
 * and the customer. judgeOrderBill then throws or picks the table to free, and writeOrderBill
 * fills the transaction or batch. The order of reads matters, because the order document gives the
 * table id and the table gives the holder.
 */
#include "core/data/storage/order_bill_commit.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/transaction.h"
#include "core/data/db/write_batch.h"
#include "core/data/storage/storage_context.h"
#include "core/data/write_wait.h"
#include "core/utils/clock.h"
#include "domain/records/transaction_model.h"

#include <QDebug>
#include <memory>

namespace {

// The documents one order bill touches.
struct OrderBillDocuments
{
    DocumentReference bill;
    DocumentReference order;
    DocumentReference entry;
    std::optional<DocumentReference> customer;
    QString tables;   // the store's "tables" collection path
};

// What the commit's reads found: whether the table still holds the order.
struct OrderBillReads
{
    std::optional<DocumentReference> freedTable;
};

// A missing order or a null number gets the text without a number; toLongLong would turn null into
// 0 and the message would name "Order #0".
QString billedText(const DocumentSnapshot& order)
{
    const QVariant number = order.exists() ? order.get(FieldPath(QStringLiteral("orderNumber"))) : QVariant();
    return number.isValid() && !number.isNull() ? QStringLiteral("Order #%1 is already billed.").arg(number.toLongLong())
                                                : QStringLiteral("This order is already billed.");
}

// Only the two final statuses close an order. An existing order with a missing or unknown status
// counts as open, so its table is not taken from it.
bool isOpenOrder(const DocumentSnapshot& order)
{
    if (!order.exists())
        return false;
    const QString status = order.get(FieldPath(QStringLiteral("status"))).toString();
    return status != QLatin1String("billed") && status != QLatin1String("cancelled");
}

// An empty result tells the callers there is no holder to read: no table, a table document that
// does not exist, or a null currentOrderId.
QString heldOrderOf(const std::optional<DocumentSnapshot>& table)
{
    if (!table || !table->exists())
        return {};
    const QVariant held = table->get(FieldPath(QStringLiteral("currentOrderId")));
    return held.isNull() ? QString() : held.toString();
}

// Refuses the commit unless the order is open and has no bill; says which table to free: the
// order's own, unless another open order (`holder`, the one the table names) holds it.
OrderBillReads judgeOrderBill(const OrderBillDocuments& documents, const DocumentSnapshot& bill,
                              const DocumentSnapshot& order, const std::optional<DocumentSnapshot>& table,
                              const std::optional<DocumentSnapshot>& holder,
                              const std::optional<DocumentSnapshot>& customer)
{
    // The bill is looked up by its own id, so this catches a repeat of the same bill; a second
    // bill under another id is caught by the order's status below.
    if (bill.exists())
        throw OrderAlreadyBilled(billedText(order));
    OrderBillReads reads;
    // An order that does not exist is not a refusal: the bill is still written, and writeOrderBill
    // leaves out the order's update.
    if (order.exists()) {
        const QString status = order.get(FieldPath(QStringLiteral("status"))).toString();
        if (status == QLatin1String("billed"))
            throw OrderAlreadyBilled(billedText(order));
        if (status == QLatin1String("cancelled"))
            throw DatabaseError::state(QStringLiteral("Order #%1 is already cancelled.")
                                           .arg(order.get(FieldPath(QStringLiteral("orderNumber"))).toLongLong()));
    }
    // No snapshot at all means the sale has no customer, which is fine; a snapshot of a document
    // that does not exist refuses the sale. On the batch route that includes a customer missing
    // from the cache.
    if (customer && !customer->exists())
        throw DatabaseError(DatabaseError::Kind::NotFound,
                            QStringLiteral("Customer not found: ") + documents.customer->id());
    // Without a holder the table is freed. For example, order A sits at a table whose
    // currentOrderId is B: if B is still open the table stays as it is, and if B is cancelled or
    // billed the table is freed.
    if (table && table->exists() && !(holder && isOpenOrder(*holder)))
        reads.freedTable = table->reference();
    return reads;
}

QString tableIdOf(const DocumentSnapshot& order)
{
    if (!order.exists())
        return {};
    const QVariant id = order.get(FieldPath(QStringLiteral("tableId")));
    return id.isNull() ? QString() : id.toString();
}

// The commit's writes, the same in the transaction and in the queued batch.
template <typename Writer>
void writeOrderBill(Writer& writer, const Database& db, const OrderBillDocuments& documents, const OrderBillReads& reads,
                    const BillModel& bill, double creditAmount, const Timestamp& now, bool orderExists)
{
    QVariantMap billData = bill.toFirestore();
    if (documents.customer)
        billData.insert(QStringLiteral("creditAmount"), creditAmount);
    writer.set(documents.bill, billData);
    // An update fails on a document that does not exist and would take the whole commit down with
    // it, hence the check.
    if (orderExists)
        writer.update(documents.order, {{QStringLiteral("status"), QStringLiteral("billed")},
                                        {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(db)}});
    if (reads.freedTable)
        writer.update(*reads.freedTable, {{QStringLiteral("status"), QStringLiteral("available")},
                                          {QStringLiteral("currentOrderId"), QVariant::fromValue(nullptr)},
                                          {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(db)}});
    if (!documents.customer)
        return;
    // The increment is applied to the stored balance instead of writing a sum worked out here, so
    // sales from two tills add up: a balance of 200 with credits of 50 and 30 ends at 280 in
    // either order.
    writer.update(*documents.customer, {{QStringLiteral("balance"), AppFieldValue::increment(db, creditAmount)},
                                        {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(db)},
                                        {QStringLiteral("lastTransactionAt"), QVariant::fromValue(now)}});
    TransactionModel entry;
    entry.customerId = documents.customer->id();
    entry.type = TransactionType::purchase;
    entry.amount = creditAmount;
    entry.billId = bill.id;
    entry.createdAt = now;
    writer.set(documents.entry, entry.toFirestore());
}

// Firestore transactions want their reads before the first write, so the judging and writing come
// last. The step may run again after a conflict; it keeps its findings in locals, so each run
// judges fresh snapshots.
QCoro::Task<> orderBillTransaction(Transaction& transaction, OrderBillDocuments documents, BillModel bill,
                                   double creditAmount, Timestamp now)
{
    const DocumentSnapshot stored = co_await transaction.get(documents.bill);
    const DocumentSnapshot order = co_await transaction.get(documents.order);
    std::optional<DocumentSnapshot> table;
    if (const QString tableId = tableIdOf(order); !tableId.isEmpty())
        table = co_await transaction.get(documents.order.database().doc(documents.tables + QLatin1Char('/') + tableId));
    std::optional<DocumentSnapshot> holder;
    // An order that holds its own table must not be loaded as the holder: it is still open at this
    // point, so the judge would keep the table occupied.
    if (const QString held = heldOrderOf(table); !held.isEmpty() && held != documents.order.id())
        holder = co_await transaction.get(documents.order.parent().doc(held));
    std::optional<DocumentSnapshot> customer;
    if (documents.customer)
        customer = co_await transaction.get(*documents.customer);
    const OrderBillReads reads = judgeOrderBill(documents, stored, order, table, holder, customer);
    writeOrderBill(transaction, documents.order.database(), documents, reads, bill, creditAmount, now, order.exists());
}

// A failed cache read becomes a snapshot that does not exist, so the judge treats "not on this
// device" like "not there". An order unknown here therefore does not stop the bill, while an
// unknown customer stops a credit sale.
QCoro::Task<DocumentSnapshot> cachedCopy(DocumentReference document)
{
    try {
        co_return co_await document.get(Source::Cache);
    } catch (const std::exception&) {
        co_return DocumentSnapshot(document, std::nullopt);
    }
}

}  // namespace

QCoro::Task<> commitOrderBill(StorageContext& context, BillModel bill, std::optional<QString> customerId,
                              double creditAmount)
{
    // Throws when no store is open. The path and database are taken once, so a switch of store
    // during the awaits below cannot spread the writes over two stores.
    const QString path = context.storeForWrite(QStringLiteral("the bill was not saved"));
    const Database db = context.database();
    OrderBillDocuments documents{db.doc(path + QStringLiteral("/bills/") + bill.id),
                                 db.doc(path + QStringLiteral("/orders/") + bill.orderId.value_or(QString())),
                                 db.doc(path + QStringLiteral("/transactions/txn_") + bill.id), std::nullopt,
                                 path + QStringLiteral("/tables")};
    if (customerId)
        documents.customer = db.doc(path + QStringLiteral("/customers/") + *customerId);
    const Timestamp now = context.clock().now();

    // The lambda is not a coroutine itself: it copies its captures into the parameters of
    // orderBillTransaction, whose frame then owns them across its awaits.
    std::function<QCoro::Task<>(Transaction&)> step = [documents, bill, creditAmount, now](Transaction& transaction) {
        return orderBillTransaction(transaction, documents, bill, creditAmount, now);
    };
    // Only Unavailable falls through to the batch; other database errors are rethrown. The
    // fallback stands after the handler because co_await is not allowed inside one.
    try {
        co_await db.runTransaction(std::move(step));
        co_return;
    } catch (const DatabaseError& error) {
        // Unavailable: the engine could not reach the store of record and sent nothing.
        if (error.kind() != DatabaseError::Kind::Unavailable)
            throw;
    }
    qDebug().noquote() << "⚠️ Order bill transaction refused offline; queued as this device's copy allows";
    const DocumentSnapshot stored = co_await cachedCopy(documents.bill);
    const DocumentSnapshot order = co_await cachedCopy(documents.order);
    std::optional<DocumentSnapshot> table;
    if (const QString tableId = tableIdOf(order); !tableId.isEmpty())
        table = co_await cachedCopy(db.doc(documents.tables + QLatin1Char('/') + tableId));
    std::optional<DocumentSnapshot> holder;
    if (const QString held = heldOrderOf(table); !held.isEmpty() && held != documents.order.id()) {
        holder = co_await cachedCopy(documents.order.parent().doc(held));
        // A holder this device has not seen may be open: its table stays as it is.
        if (!holder->exists())
            table.reset();
    }
    std::optional<DocumentSnapshot> customer;
    if (documents.customer)
        customer = co_await cachedCopy(*documents.customer);
    // The cached copies can refuse the bill too, and at this point nothing has been queued.
    const OrderBillReads reads = judgeOrderBill(documents, stored, order, table, holder, customer);
    WriteBatch batch = db.batch();
    writeOrderBill(batch, db, documents, reads, bill, creditAmount, now, order.exists());
    QStringList touched{documents.bill.path(), documents.order.path()};
    if (documents.customer)
        touched << documents.customer->path() << documents.entry.path();
    // Returning from here does not prove that the store of record took the batch: the wait is
    // limited, and a later refusal is reported against the touched paths.
    co_await context.awaitSaleWrite(commitBatch(batch), touched, QStringLiteral("⚠️ order bill batch timeout, queued"));
}
