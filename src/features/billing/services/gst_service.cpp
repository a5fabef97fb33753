/*
 * Reads the active store's bills for a period and turns them into GST totals, per-HSN sums and CSV
 * text. Reading and arithmetic are kept apart: billsBetween is the one place that queries, and the
 * static functions work on a plain list of bills, so figures can also be made from bills already
 * in hand. The async getters fetch first and then pass the list to the matching static function.
 */
#include "features/billing/services/gst_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/snapshot_records.h"
#include "core/utils/clock.h"
#include "core/utils/csv.h"
#include "core/utils/money.h"

#include <QDateTime>

namespace {

// Both range bounds and the sort use this one field name, so they cannot drift apart.
const QString createdAt = QStringLiteral("createdAt");

// QDateTime without a time zone means local time, so the month borders follow the clock setting of
// the device.
Timestamp localMidnight(QDate day)
{
    return Timestamp::fromDateTime(QDateTime(day, QTime(0, 0)));
}

}  // namespace

GstMonth GstMonth::of(int year, int month)
{
    // Starting from day 1 lets addMonths carry over the year end: of(2025, 12) runs from 1
    // December 2025 to 1 January 2026.
    const QDate first(year, month, 1);
    return {localMidnight(first), localMidnight(first.addMonths(1))};
}

QCoro::Task<QList<BillModel>> GstService::billsBetween(Timestamp start, Timestamp end, bool ordered) const
{
    const QString base = m_activeStore.basePath();
    // Without a base path the query would address a top-level "/bills", so it stops here with an
    // empty list.
    if (base.isEmpty())
        co_return QList<BillModel>();
    Query query = m_database.database()
                      .collection(base + QStringLiteral("/bills"))
                      .where(createdAt, FilterOperator::IsGreaterThanOrEqualTo, QVariant::fromValue(start))
                      .where(createdAt, FilterOperator::IsLessThan, QVariant::fromValue(end));
    // Totals come out the same in any order, so getGstSummary leaves the sort out; getMonthlyBills
    // needs it for its oldest-first promise.
    if (ordered)
        query = query.orderBy(createdAt);
    const QuerySnapshot snapshot = co_await query.get();
    const Clock& clock = m_clock;
    // An unreadable bill is to fail the whole read, because leaving it out would lower the tax
    // figures unnoticed.
    co_return recordsOf<BillModel>(
        snapshot,
        [&clock](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), clock); },
        UnreadableDocument::Fail);
}

QCoro::Task<QList<BillModel>> GstService::getMonthlyBills(int year, int month) const
{
    const GstMonth range = GstMonth::of(year, month);
    co_return co_await billsBetween(range.start, range.end, true);
}

QCoro::Task<GstSummary> GstService::getGstSummary(Timestamp start, Timestamp end) const
{
    const QList<BillModel> bills = co_await billsBetween(start, end, false);
    co_return summaryOf(bills);
}

QCoro::Task<QList<HsnTotals>> GstService::getHsnBreakdown(QDate date) const
{
    // Just the year and month of the date count: 5 March and 28 March give the same breakdown.
    const QList<BillModel> bills = co_await getMonthlyBills(date.year(), date.month());
    co_return hsnBreakdownOf(bills);
}

GstSummary GstService::summaryOf(const QList<BillModel>& bills)
{
    // Integer paise add up exactly, where repeated sums of doubles would drift. A bill of 118.00
    // with 18.00 tax adds 11800 - 1800 = 10000 paise, so 100.00 taxable.
    qint64 taxable = 0, cgst = 0, sgst = 0, tax = 0, revenue = 0;
    for (const BillModel& bill : bills) {
        const qint64 total = Money::paise(bill.total);
        const qint64 billTax = Money::paise(bill.totalTax);
        taxable += total - billTax;
        cgst += Money::paise(bill.cgst);
        sgst += Money::paise(bill.sgst);
        tax += billTax;
        revenue += total;
    }
    return {Money::rupees(taxable), Money::rupees(cgst), Money::rupees(sgst), Money::rupees(tax),
            Money::rupees(revenue)};
}

QList<HsnTotals> GstService::hsnBreakdownOf(const QList<BillModel>& bills)
{
    struct Sums
    {
        qint64 taxable = 0, cgst = 0, sgst = 0;
    };
    // QHash keeps no insertion order, so this list remembers the order in which codes first
    // appear.
    QStringList order;
    QHash<QString, Sums> sums;
    for (const BillModel& bill : bills) {
        // A bill without a breakdown adds nothing here, though summaryOf still counts it.
        if (!bill.gstBreakdown)
            continue;
        for (const GstLineItem& line : *bill.gstBreakdown) {
            // This check must come before sums[line.hsnCode], which inserts a missing code; after
            // it, no code would look new and the breakdown would stay empty.
            if (!sums.contains(line.hsnCode))
                order.append(line.hsnCode);
            Sums& code = sums[line.hsnCode];
            code.taxable += Money::paise(line.taxableAmount);
            code.cgst += Money::paise(line.cgst);
            code.sgst += Money::paise(line.sgst);
        }
    }
    QList<HsnTotals> breakdown;
    for (const QString& code : order) {
        const Sums& s = sums[code];
        breakdown.append({code, Money::rupees(s.taxable), Money::rupees(s.cgst), Money::rupees(s.sgst)});
    }
    return breakdown;
}

QString GstService::generateGstCsv(const QList<BillModel>& bills)
{
    // The cells appended below must keep this column order. With no bills the table is the header
    // alone.
    QList<QStringList> rows{
        {"Bill No", "Date", "Subtotal", "GST Rate", "CGST", "SGST", "Total Tax", "Total", "Payment Method"}};
    for (const BillModel& bill : bills) {
        // One store rate per bill: its lines'; a bill without GST lines was charged none.
        const double rate = bill.gstBreakdown && !bill.gstBreakdown->isEmpty() ? bill.gstBreakdown->first().gstRate : 0;
        rows.append({QString::number(bill.billNumber), bill.date, Csv::number(bill.subtotal), Csv::number(rate),
                     Csv::number(bill.cgst), Csv::number(bill.sgst), Csv::number(bill.totalTax),
                     Csv::number(bill.total), enumLabel(bill.paymentMethod)});
    }
    return Csv::table(rows);
}

QString GstService::csvFileName(int year, int month)
{
    // The month is padded to two digits, so names sort by date: gst_2025_09 comes before
    // gst_2025_10.
    return QStringLiteral("gst_%1_%2.csv").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}
