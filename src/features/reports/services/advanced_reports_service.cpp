/*
 * Turns the active store's bills and orders of a period into grouped figures. Each query awaits
 * createdIn() for the documents, reads them as records, or for products straight from the stored
 * maps, and gathers them through rowFor(), one row per key. Rows stay in the order their keys were
 * first met, except that products and waiters are sorted afterwards. No result is kept between
 * calls, and errors reach the caller as exceptions through the awaited task.
 */
#include "features/reports/services/advanced_reports_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/data/snapshot_records.h"
#include "core/data/storage/every_page.h"
#include "core/data/storage/storage_queries.h"
#include "domain/records/bill_model.h"
#include "domain/records/enum_traits.h"
#include "models/order_model.h"

#include <algorithm>

namespace {

// Every document of the store's `name` created in [start, end), oldest first, so the groups
// below meet their keys in time order.
QCoro::Task<QList<DocumentSnapshot>> createdIn(const AppDatabase& database, const ActiveStoreManager& store,
                                               QString name, QDateTime start, QDateTime end)
{
    const QString path = store.basePath();
    // Without a base path there is no collection to read, and the reports come out empty instead
    // of failing.
    if (path.isEmpty())
        co_return QList<DocumentSnapshot>();
    const Query collection = database.database().collection(path + QLatin1Char('/') + name);
    QList<DocumentSnapshot> documents = co_await readEveryCreatedBetween(
        collection, Timestamp::fromDateTime(start), Timestamp::fromDateTime(end), false, StorageQueries::rangePageSize);
    // The read delivers the newest first; without the reversal the rows would begin with the
    // latest key.
    std::reverse(documents.begin(), documents.end());
    co_return QList<DocumentSnapshot>(documents);
}

// With Fail, one unreadable bill fails the whole list, so a total is not quietly short of it.
QList<BillModel> billsOf(const QList<DocumentSnapshot>& documents, const Clock& clock)
{
    return recordsOf<BillModel>(
        documents, [&](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), clock); },
        UnreadableDocument::Fail);
}

QList<OrderModel> ordersOf(const QList<DocumentSnapshot>& documents, const Clock& clock)
{
    return recordsOf<OrderModel>(
        documents, [&](const DocumentSnapshot& d) { return OrderModel::fromFirestore(d.id(), *d.data(), clock); },
        UnreadableDocument::Fail);
}

// Finds the row whose `field` equals `key`, or appends one with its figures at zero. The reference
// points into the list, so it must be used before the next call, whose append may move the rows.
// The search is linear: its cost grows with the number of distinct keys.
template <typename Row, typename Key>
Row& rowFor(QList<Row>& rows, const Key& key, Key Row::*field)
{
    for (Row& row : rows)
        if (row.*field == key)
            return row;
    Row row;
    row.*field = key;
    rows.append(row);
    return rows.last();
}

[[noreturn]] void unreadable(const DocumentSnapshot& document, const QString& what)
{
    throw DatabaseError(DatabaseError::Kind::Internal,
                        QStringLiteral("Unreadable record ") + document.reference().path() + QStringLiteral(": ") + what);
}

// Goes by the stored type, not by whether a conversion would work: 2.0 and "2" are both refused.
bool isWhole(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& value)
{
    return isWhole(value) || value.typeId() == QMetaType::Double;
}

}  // namespace

QCoro::Task<QList<ReportAmount>> AdvancedReportsService::dailyRevenue(QDateTime start, QDateTime end) const
{
    const QList<DocumentSnapshot> documents = co_await createdIn(m_database, m_store, "bills", start, end);
    QList<ReportAmount> days;
    // Bills are grouped by their own `date` text, while their creation time decides whether they
    // are in the period. Bills of 200 and 250 dated "2026-12-01" make one row of 450; a day
    // without bills gets no row.
    for (const BillModel& bill : billsOf(documents, m_database.clock()))
        rowFor(days, bill.date, &ReportAmount::key).amount += bill.total;
    co_return days;
}

QCoro::Task<QList<ReportAmount>> AdvancedReportsService::revenueByPaymentMethod(QDateTime start, QDateTime end) const
{
    const QList<DocumentSnapshot> documents = co_await createdIn(m_database, m_store, "bills", start, end);
    QList<ReportAmount> methods;
    for (const BillModel& bill : billsOf(documents, m_database.clock()))
        rowFor(methods, enumLabel(bill.paymentMethod), &ReportAmount::key).amount += bill.total;
    co_return methods;
}

QCoro::Task<QList<ProductSales>> AdvancedReportsService::topProducts(QDateTime start, QDateTime end, int limit) const
{
    const QList<DocumentSnapshot> documents = co_await createdIn(m_database, m_store, "bills", start, end);
    QList<ProductSales> products;
    for (const DocumentSnapshot& document : documents) {
        // Items come from the raw document, not through BillModel. A bill without an items list is
        // skipped, whereas a malformed item fails the query.
        const QVariant items = document.data()->value(QStringLiteral("items"));
        if (items.typeId() != QMetaType::QVariantList)
            continue;
        for (const QVariant& entry : items.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                unreadable(document, QStringLiteral("an item is not a map"));
            const QVariantMap line = entry.toMap();
            // The defaults apply only to missing keys: a line without a quantity counts as 1, one
            // without a price adds nothing to the revenue. A value that is present but of another
            // type throws.
            const QVariant quantity = line.value(QStringLiteral("quantity"), qint64(1));
            const QVariant price = line.value(QStringLiteral("price"), 0.0);
            if (!isWhole(quantity) || !isNumber(price))
                unreadable(document, QStringLiteral("an item's quantity or price is not a number"));
            ProductSales& product = rowFor(products, line.value(QStringLiteral("name")).toString(), &ProductSales::name);
            product.quantity += quantity.toLongLong();
            product.revenue += price.toDouble() * quantity.toLongLong();
        }
    }
    // Stable, so equal quantities keep their first-met order: 3, 5, 3 becomes the 5, then the two
    // 3s as they were met.
    std::stable_sort(products.begin(), products.end(),
                     [](const ProductSales& a, const ProductSales& b) { return a.quantity > b.quantity; });
    // A negative limit gives an empty list; passed on as -1, it would make mid() return every
    // product.
    co_return products.mid(0, std::max(limit, 0));
}

QCoro::Task<QList<WaiterSales>> AdvancedReportsService::waiterPerformance(QDateTime start, QDateTime end) const
{
    const QList<DocumentSnapshot> documents = co_await createdIn(m_database, m_store, "bills", start, end);
    QList<WaiterSales> waiters;
    for (const BillModel& bill : billsOf(documents, m_database.clock())) {
        // Bills without a waiter name share a row with bills whose stored name is "Unknown".
        WaiterSales& waiter = rowFor(waiters, bill.waiterName.value_or(QStringLiteral("Unknown")), &WaiterSales::name);
        waiter.billCount += 1;
        waiter.totalRevenue += bill.total;
    }
    std::stable_sort(waiters.begin(), waiters.end(),
                     [](const WaiterSales& a, const WaiterSales& b) { return a.totalRevenue > b.totalRevenue; });
    co_return waiters;
}

QCoro::Task<QList<HourCount>> AdvancedReportsService::hourlyOrderCounts(QDateTime start, QDateTime end) const
{
    const QList<DocumentSnapshot> documents = co_await createdIn(m_database, m_store, "orders", start, end);
    QList<HourCount> hours;
    // Orders at 13:05 and 13:50 both count under hour 13, on whichever day of the period they
    // fall.
    for (const OrderModel& order : ordersOf(documents, m_database.clock()))
        rowFor(hours, order.createdAt.toDateTime().time().hour(), &HourCount::hour).count += 1;
    co_return hours;
}

QCoro::Task<QList<ReportCount>> AdvancedReportsService::orderTypeDistribution(QDateTime start, QDateTime end) const
{
    const QList<DocumentSnapshot> documents = co_await createdIn(m_database, m_store, "orders", start, end);
    QList<ReportCount> types;
    for (const OrderModel& order : ordersOf(documents, m_database.clock()))
        rowFor(types, enumLabel(order.orderType), &ReportCount::key).count += 1;
    co_return types;
}
