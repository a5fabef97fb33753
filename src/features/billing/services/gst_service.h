#pragma once
#include "core/data/db/timestamp.h"
#include "domain/records/bill_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

class ActiveStoreManager;
class AppDatabase;
class Clock;

// The GST totals of a month. Sums go through whole paise, so the figures shown and filed agree.
struct GstSummary
{
    // Each bill's total less its tax: what the tax was charged on, after every discount.
    double totalTaxable = 0;
    double totalCgst = 0;
    double totalSgst = 0;
    double totalTax = 0;
    // The sum of the bills' totals.
    double totalRevenue = 0;

    friend bool operator==(const GstSummary&, const GstSummary&) = default;
};

// The sums of one HSN code over a month's tax lines.
struct HsnTotals
{
    QString hsnCode;   // empty for lines without a code
    double taxableAmount = 0;
    double cgst = 0;
    double sgst = 0;

    friend bool operator==(const HsnTotals&, const HsnTotals&) = default;
};

// A month is the half-open stretch from local midnight on its first day to local midnight on
// the next month's first day.
struct GstMonth
{
    Timestamp start;
    Timestamp end;

    static GstMonth of(int year, int month);
};

// The store's monthly GST figures and filing CSV, read from its bills (the demo store's during a
// demo). Reads that fail reach the caller; without an open store there are no bills.
class GstService
{
public:
    GstService(const AppDatabase& database, const ActiveStoreManager& activeStore, const Clock& clock)
        : m_database(database), m_activeStore(activeStore), m_clock(clock) {}

    // Every bill of the month, oldest first, however many there are.
    QCoro::Task<QList<BillModel>> getMonthlyBills(int year, int month) const;
    // Over the bills with start <= createdAt < end.
    QCoro::Task<GstSummary> getGstSummary(Timestamp start, Timestamp end) const;
    // The tax lines of the month holding `date`, summed per HSN code in the order codes first appear.
    QCoro::Task<QList<HsnTotals>> getHsnBreakdown(QDate date) const;

    static GstSummary summaryOf(const QList<BillModel>& bills);
    static QList<HsnTotals> hsnBreakdownOf(const QList<BillModel>& bills);
    // One row per bill in the given order under the header; no line end after the last row.
    static QString generateGstCsv(const QList<BillModel>& bills);
    // "gst_2025_03.csv"
    static QString csvFileName(int year, int month);

private:
    QCoro::Task<QList<BillModel>> billsBetween(Timestamp start, Timestamp end, bool ordered) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const Clock& m_clock;
};
