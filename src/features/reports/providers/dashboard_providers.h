#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/providers/provider.h"
#include "core/utils/report_period.h"
#include "domain/records/bill_model.h"
#include "models/expense_model.h"
#include "models/wastage_model.h"

#include <QList>
#include <optional>
#include <utility>

// A period's sales as the dashboard shows them, in rupees. A bill of an unknown method counts
// in the total and in no tender.
struct SalesSummary
{
    double totalSales = 0;
    qint64 billCount = 0;
    double cash = 0;
    double upi = 0;
    double credit = 0;
    double averageBill = 0;
    double expenses = 0;
    friend bool operator==(const SalesSummary&, const SalesSummary&) = default;
};

// One best seller: the name of its last line met, what it sold and took.
struct ProductSale
{
    QString productId;
    QString name;
    qint64 quantity = 0;
    double revenue = 0;
    friend bool operator==(const ProductSale&, const ProductSale&) = default;
};

using BillsAndExpenses = std::pair<QList<BillModel>, QList<ExpenseModel>>;

namespace DashboardData {

// The range the dashboard's period stands for: the picked range for custom when there is one,
// else the period `offset` steps back (custom without a range is today).
DateRange getEffectiveDateRange(ReportPeriod period, int offset, const std::optional<DateRange>& customRange,
                                const Clock& clock);
// The range read half-open: from its first moment to the midnight after its last day, so a
// bill in the last second of the day counts.
std::pair<Timestamp, Timestamp> readSpan(const DateRange& range);

// The latest bill list with the latest expense list, once both have come; either's error is
// passed on and both stay followed; it ends when both have ended. Pausing, resuming and
// cancelling reach both.
SnapshotStream<BillsAndExpenses> _combineRecords(SnapshotStream<QList<BillModel>> bills,
                                                 SnapshotStream<QList<ExpenseModel>> expenses);

SalesSummary summaryOf(const QList<BillModel>& bills, const QList<ExpenseModel>& expenses, const DateRange& range);
// The bills' lines grouped by product, most sold first, at most `limit`; logs its time when
// the grouping is slow.
QList<ProductSale> topProductsOf(const QList<BillModel>& bills, int limit = 10);

}  // namespace DashboardData

// The dashboard's period, kept while the app runs whatever the store or the demo: today at
// first.
class SelectedPeriodProvider : public Provider<ReportPeriod>
{
public:
    void select(ReportPeriod period) { setValue(period); }

private:
    ReportPeriod build(ProviderRef) override { return ReportPeriod::today; }
};

// How many periods back the dashboard looks: 0 now, −1 the one before.
class PeriodOffsetProvider : public Provider<int>
{
public:
    void set(int offset) { setValue(offset); }

private:
    int build(ProviderRef) override { return 0; }
};

// The range last picked for custom, never cleared.
class CustomDateRangeProvider : public Provider<std::optional<DateRange>>
{
public:
    void set(DateRange range) { setValue(range); }

private:
    std::optional<DateRange> build(ProviderRef) override { return std::nullopt; }
};

// The effective range of the three above.
DateRange effectiveRange(ProviderRef& ref);

// The bills of today and the six days before it, read whole and then followed, so a sale on
// any till shows.
class DashboardBillsProvider : public StreamProvider<QList<BillModel>>
{
    SnapshotStream<QList<BillModel>> build(ProviderRef ref) override;
};

// Every bill of the effective range, read whole and then followed.
class PeriodBillsProvider : public StreamProvider<QList<BillModel>>
{
    SnapshotStream<QList<BillModel>> build(ProviderRef ref) override;
};

// The effective range's summary from its bills and its expenses, both read by range.
class SalesSummaryProvider : public StreamProvider<SalesSummary>
{
    SnapshotStream<SalesSummary> build(ProviderRef ref) override;
};

// The ten best sellers of the period's bills; loading or failed as those bills are.
class TopProductsProvider : public StreamProvider<QList<ProductSale>>
{
    SnapshotStream<QList<ProductSale>> build(ProviderRef ref) override;
};

// The active wastage entries of the effective range; refused without the view right on
// "/wastage".
class DashboardWastageProvider : public StreamProvider<QList<WastageModel>>
{
public:
    static inline const QString refused = QStringLiteral("Wastage view permission is required.");

private:
    SnapshotStream<QList<WastageModel>> build(ProviderRef ref) override;
};
