/*
 * Turns the dashboard's chosen period into a date range and streams the bills, the sales summary,
 * the best sellers and the wastage that belong to it. Bills and expenses are each read whole and
 * then followed; the summary joins the two lists and reduces them, while the best sellers are
 * worked out from the period's bills provider. The reductions in DashboardData take plain lists
 * and ranges and know nothing of providers. Refusals and failed bills travel as errors in the
 * returned stream.
 */
#include "features/reports/providers/dashboard_providers.h"

#include "core/data/offline_storage_service.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/products/services/wastage_service.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <algorithm>

namespace {

constexpr qint64 dashboardDays = 7;

// The stream's state for one listener: the latest of each list and how many sources ended.
struct Combined
{
    // An unset optional means the list has not come yet, which is not the same as an empty list: a
    // period without expenses still publishes.
    std::optional<QList<BillModel>> bills;
    std::optional<QList<ExpenseModel>> expenses;
    int ended = 0;
    StreamSubscription billsFollowed;
    StreamSubscription expensesFollowed;
};

// Runs after either list arrives and sends nothing until both are there. If the bills come first,
// only the arrival of the expenses sends a pair; a later bill list then goes out at once with the
// expenses already held.
void publishCombined(const Combined& state, const std::weak_ptr<StreamChannel<BillsAndExpenses>>& weak)
{
    auto channel = weak.lock();
    if (channel && state.bills && state.expenses)
        channel->add(BillsAndExpenses(*state.bills, *state.expenses));
}

// The range's bills read whole once, then kept up to date by the store's bill stream.
SnapshotStream<QList<BillModel>> billsOfRange(ProviderRef& ref, const DateRange& range)
{
    // The three results are dropped, as nothing below takes them. expensesOfRange makes none of
    // these calls; its caller, the summary provider, runs this function first on the same `ref`.
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    OfflineStorageService& storage = ref.service<OfflineStorageService>();
    const auto [start, end] = DashboardData::readSpan(range);
    // Only the function is built here, not the read itself. It copies the two bounds but holds the
    // storage service by reference, so the service has to outlive the stream.
    std::function<QCoro::Task<QList<BillModel>>()> readAll = [&storage, start, end] {
        return storage.bills().getAllBillsBetween(start, end, false);
    };
    // The followed stream takes its end as included: the last millisecond before the midnight.
    const QDateTime last = QDateTime(range.end.date().addDays(1), QTime(0, 0)).addMSecs(-1);
    // For a range whose last day is 7 March, the whole read is given 8 March 00:00 as its end and
    // the followed stream 7 March 23:59:59.999.
    return completeListStream(std::move(readAll), storage.billsInRangeStream(range.start, last));
}

SnapshotStream<QList<ExpenseModel>> expensesOfRange(ProviderRef& ref, const DateRange& range)
{
    OfflineStorageService& storage = ref.service<OfflineStorageService>();
    const auto [start, end] = DashboardData::readSpan(range);
    std::function<QCoro::Task<QList<ExpenseModel>>()> readAll = [&storage, start, end] {
        return storage.expenses().getAllExpensesBetween(start, end, false);
    };
    // The followed stream is given the range as it stands and not the span. summaryOf checks each
    // expense against the span again, so one outside it adds nothing to the sum.
    return completeListStream(std::move(readAll), storage.expensesStream(range));
}

template <typename T>
SnapshotStream<T> failedStream(std::exception_ptr error)
{
    // The error is delivered through the channel instead of being thrown, so a build can refuse
    // and still return a stream.
    return SnapshotStream<T>([error](const std::shared_ptr<StreamChannel<T>>& channel) { channel->addError(error); });
}

}  // namespace

namespace DashboardData {

DateRange getEffectiveDateRange(ReportPeriod period, int offset, const std::optional<DateRange>& customRange,
                                const Clock& clock)
{
    // A picked range is returned as it is, so `offset` has no effect on it.
    if (period == ReportPeriod::custom && customRange)
        return *customRange;
    return getDateRange(period, offset, clock);
}

std::pair<Timestamp, Timestamp> readSpan(const DateRange& range)
{
    // Only the date of the end counts: 7 March 00:00 and 7 March 23:59:59 both give 8 March 00:00.
    // The start keeps its time of day.
    return {Timestamp::fromDateTime(range.start), Timestamp::fromDateTime(QDateTime(range.end.date().addDays(1), QTime(0, 0)))};
}

SnapshotStream<BillsAndExpenses> _combineRecords(SnapshotStream<QList<BillModel>> bills,
                                                 SnapshotStream<QList<ExpenseModel>> expenses)
{
    return SnapshotStream<BillsAndExpenses>([bills = std::move(bills), expenses = std::move(expenses)](
                                                const std::shared_ptr<StreamChannel<BillsAndExpenses>>& channel) {
        auto state = std::make_shared<Combined>();
        // The state owns the two subscriptions, and their callbacks refer back to the state and
        // the channel. Those references are weak, since strong ones would form a cycle that keeps
        // all of them alive. The cancel handler below is the one callback with a strong hold on
        // the state.
        std::weak_ptr<StreamChannel<BillsAndExpenses>> weak = channel;
        std::weak_ptr<Combined> weakState = state;
        // An error neither closes the channel nor cancels a source, so further lists can follow
        // it.
        auto fail = [weak](std::exception_ptr error) {
            if (auto alive = weak.lock())
                alive->addError(error);
        };
        auto ended = [weak, weakState] {
            auto alive = weakState.lock();
            // If the bills end first the count is 1 and the channel stays open: new expense lists
            // still go out with the last bills. The second end brings it to 2 and closes the
            // channel.
            if (alive && ++alive->ended == 2)
                if (auto open = weak.lock())
                    open->close();
        };
        state->billsFollowed = bills.listen(
            nullptr,
            [weak, weakState](const QList<BillModel>& list) {
                if (auto alive = weakState.lock()) {
                    alive->bills = list;
                    publishCombined(*alive, weak);
                }
            },
            fail, ended);
        state->expensesFollowed = expenses.listen(
            nullptr,
            [weak, weakState](const QList<ExpenseModel>& list) {
                if (auto alive = weakState.lock()) {
                    alive->expenses = list;
                    publishCombined(*alive, weak);
                }
            },
            fail, ended);
        // The channel holds the state; its controls reach both sources.
        channel->setOnCancel([state] {
            state->billsFollowed.cancel();
            state->expensesFollowed.cancel();
        });
        channel->setOnPause([weakState] {
            if (auto alive = weakState.lock()) {
                alive->billsFollowed.pause();
                alive->expensesFollowed.pause();
            }
        });
        channel->setOnResume([weakState] {
            if (auto alive = weakState.lock()) {
                alive->billsFollowed.resume();
                alive->expensesFollowed.resume();
            }
        });
    });
}

// Bills are summed as given, without a date check, while expenses are filtered here. Three bills
// of 100 in cash, 200 by upi and 60 of an unknown method give a total of 360, tenders of 100 and
// 200, and an average of 120.
SalesSummary summaryOf(const QList<BillModel>& bills, const QList<ExpenseModel>& expenses, const DateRange& range)
{
    SalesSummary summary;
    for (const BillModel& bill : bills) {
        summary.totalSales += bill.total;
        switch (bill.paymentMethod) {
        case PaymentMethod::cash:
            summary.cash += bill.total;
            break;
        case PaymentMethod::upi:
            summary.upi += bill.total;
            break;
        case PaymentMethod::udhar:
            summary.credit += bill.total;
            break;
        case PaymentMethod::unknown:
            break;
        }
    }
    summary.billCount = bills.size();
    // Without bills the average is 0, which avoids dividing by zero.
    summary.averageBill = bills.isEmpty() ? 0 : summary.totalSales / double(bills.size());
    const auto [start, end] = readSpan(range);
    for (const ExpenseModel& expense : expenses)
        if (expense.createdAt >= start && expense.createdAt < end)
            summary.expenses += expense.amount;
    return summary;
}

QList<ProductSale> topProductsOf(const QList<BillModel>& bills, int limit)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    QList<ProductSale> rows;
    // Maps a product id to its index in `rows`. An index stays right when an append moves the rows
    // in memory, which a pointer or reference kept across lines would not.
    QHash<QString, qsizetype> at;
    for (const BillModel& bill : bills) {
        for (const CartItem& line : bill.items) {
            auto found = at.constFind(line.productId);
            if (found == at.cend()) {
                found = at.insert(line.productId, rows.size());
                rows.append(ProductSale{line.productId, QString(), 0, 0});
            }
            ProductSale& row = rows[*found];
            row.name = line.name;
            row.quantity += line.quantity;
            row.revenue += line.price * double(line.quantity);
        }
    }
    // The sort is stable, so products with equal quantities stay in the order the bills first
    // named them. Revenue plays no part in the order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ProductSale& a, const ProductSale& b) { return a.quantity > b.quantity; });
    const qint64 elapsed = stopwatch.elapsed();
    if (elapsed > 100)
        qDebug().noquote() << QStringLiteral("⚠️ topProductsProvider: aggregation took ") + QString::number(elapsed)
                                  + QStringLiteral("ms for ") + QString::number(bills.size())
                                  + QStringLiteral(" bills — consider server-side pre-aggregation");
    // The cut has to follow the sort, or it would keep the first products met instead of the best
    // sellers. The test matters too, because resize would fill a shorter list up with blank rows.
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

}  // namespace DashboardData

DateRange effectiveRange(ProviderRef& ref)
{
    // All three providers are watched on each call, the custom range too when another period is
    // chosen, so what is watched does not depend on the period.
    const ReportPeriod period = ref.watch<SelectedPeriodProvider>().value();
    const int offset = ref.watch<PeriodOffsetProvider>().value();
    const std::optional<DateRange> custom = ref.watch<CustomDateRangeProvider>().value();
    return DashboardData::getEffectiveDateRange(period, offset, custom, ref.service<Clock>());
}

SnapshotStream<QList<BillModel>> DashboardBillsProvider::build(ProviderRef ref)
{
    // Today and the six days before it, to the midnight after today: a sale made later today
    // still falls inside.
    const QDate today = ref.service<Clock>().nowDateTime().date();
    // With seven days the start is today minus six: on 7 March the week runs from 1 March 00:00.
    const DateRange week{QDateTime(today.addDays(1 - dashboardDays), QTime(0, 0)), QDateTime(today, QTime(23, 59, 59))};
    return billsOfRange(ref, week);
}

SnapshotStream<QList<BillModel>> PeriodBillsProvider::build(ProviderRef ref)
{
    const DateRange range = effectiveRange(ref);
    return billsOfRange(ref, range);
}

SnapshotStream<SalesSummary> SalesSummaryProvider::build(ProviderRef ref)
{
    const DateRange range = effectiveRange(ref);
    SnapshotStream<QList<BillModel>> bills = billsOfRange(ref, range);
    SnapshotStream<QList<ExpenseModel>> expenses = expensesOfRange(ref, range);
    // The mapping runs after build has returned, so it keeps its own copy of the range, the same
    // one both reads were made with.
    return mapStream<SalesSummary>(DashboardData::_combineRecords(std::move(bills), std::move(expenses)),
                                   [range](const BillsAndExpenses& records) {
                                       return DashboardData::summaryOf(records.first, records.second, range);
                                   });
}

SnapshotStream<QList<ProductSale>> TopProductsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const PeriodBillsProvider& bills = ref.watch<PeriodBillsProvider>();
    if (bills.hasError())
        return failedStream<QList<ProductSale>>(bills.error());
    // Bills still held from an earlier load are not used while a new load runs; the ranking is
    // made only once loading is over.
    if (!bills.hasValue() || bills.isLoading())
        return {};
    return singleValueStream(DashboardData::topProductsOf(bills.value()));
}

SnapshotStream<QList<WastageModel>> DashboardWastageProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    const RoutePermissionProvider& rights = ref.watch<RoutePermissionProvider>(WastageService::route);
    // The view right is looked at only once it is resolved, so an answer still on its way does not
    // show up as a refusal.
    if (!rights.value().resolved)
        return {};
    if (!rights.value().canView)
        return failedStream<QList<WastageModel>>(std::make_exception_ptr(std::runtime_error(refused.toStdString())));
    const auto [start, end] = DashboardData::readSpan(effectiveRange(ref));
    // The entries' dates are kept to the microsecond; the last one before the next midnight
    // is the range's end.
    const Timestamp last = Timestamp::fromMicroseconds(end.microsecondsSinceEpoch() - 1);
    // The service's stream carries entries of every status, so the filter is applied to each list
    // as it comes. An entry that stops being active drops out with the next list.
    return mapStream<QList<WastageModel>>(ref.service<const WastageService>().wastageForDateRange(start, last),
                                          [](const QList<WastageModel>& entries) {
                                              QList<WastageModel> active;
                                              for (const WastageModel& entry : entries)
                                                  if (entry.status == WastageStatus::active)
                                                      active.append(entry);
                                              return active;
                                          });
}
