#include "features/reports/screens/advanced_reports_screen_model.h"

#include "core/utils/formatters.h"

#include <numeric>

namespace {

// The six queries start at once and run side by side; the overview waits for all of them.
QCoro::Task<ReportsOverview> overviewOf(const AdvancedReportsService& reports, QDateTime start, QDateTime end)
{
    auto daily = reports.dailyRevenue(start, end);
    auto products = reports.topProducts(start, end);
    auto methods = reports.revenueByPaymentMethod(start, end);
    auto types = reports.orderTypeDistribution(start, end);
    auto hours = reports.hourlyOrderCounts(start, end);
    auto waiters = reports.waiterPerformance(start, end);
    ReportsOverview overview;
    overview.dailyRevenue = co_await std::move(daily);
    overview.topProducts = co_await std::move(products);
    overview.paymentMethods = co_await std::move(methods);
    overview.orderTypes = co_await std::move(types);
    overview.hourlyOrders = co_await std::move(hours);
    overview.waiters = co_await std::move(waiters);
    co_return overview;
}

QVariantMap row(const QString& label, const QString& value)
{
    return {{"label", label}, {"value", value}};
}

QString dayAndMonth(const QDate& day)
{
    return QStringLiteral("%1/%2").arg(day.day()).arg(day.month());
}

}  // namespace

AdvancedReportsScreenModel::AdvancedReportsScreenModel(QObject* parent) : ReportPageModel(7, parent)
{
}

AdvancedReportsScreenModel::AdvancedReportsScreenModel(const ServiceSet& services, QObject* parent)
    : AdvancedReportsScreenModel(parent)
{
    attachTo(&services);
}

void AdvancedReportsScreenModel::attach(const ServiceSet* services)
{
    ReportPageModel::attach(services);
    // The hub, unlike the report pages, loads when it opens.
    load();
}

void AdvancedReportsScreenModel::query(const AdvancedReportsService& reports, const QDateTime& start,
                                       const QDateTime& end)
{
    run(
        overviewOf(reports, start, end),
        [this](ReportsOverview overview) {
            m_overview = std::move(overview);
            finish(true);
        },
        [this](const QString& error) { finish(false, error); });
}

QString AdvancedReportsScreenModel::periodText() const
{
    const QDateTime start = periodStart();
    const QDateTime end = periodEnd();
    if (!start.isValid())
        return {};
    // The period ends before the midnight after its last day.
    const QDate last = end.time() == QTime(0, 0) ? end.date().addDays(-1) : end.date();
    return dayAndMonth(start.date()) + QStringLiteral(" - ") + dayAndMonth(last);
}

QString AdvancedReportsScreenModel::totalRevenueText() const
{
    if (!m_overview)
        return {};
    const double total = std::accumulate(m_overview->dailyRevenue.begin(), m_overview->dailyRevenue.end(), 0.0,
                                         [](double sum, const ReportAmount& day) { return sum + day.amount; });
    return Formatters::currency(total);
}

QString AdvancedReportsScreenModel::billCountText() const
{
    if (!m_overview)
        return {};
    qint64 bills = 0;
    for (const WaiterSales& waiter : m_overview->waiters)
        bills += waiter.billCount;
    return QString::number(bills);
}

QString AdvancedReportsScreenModel::orderCountText() const
{
    if (!m_overview)
        return {};
    qint64 orders = 0;
    for (const ReportCount& type : m_overview->orderTypes)
        orders += type.count;
    return QString::number(orders);
}

QVariantList AdvancedReportsScreenModel::dailyRevenue() const
{
    QVariantList rows;
    if (m_overview)
        for (const ReportAmount& day : m_overview->dailyRevenue)
            rows.append(row(day.key, Formatters::currency(day.amount)));
    return rows;
}

QVariantList AdvancedReportsScreenModel::topProducts() const
{
    QVariantList rows;
    if (m_overview)
        for (const ProductSales& product : m_overview->topProducts)
            rows.append(row(product.name, QStringLiteral("%1 sold · %2")
                                              .arg(product.quantity)
                                              .arg(Formatters::currency(product.revenue))));
    return rows;
}

QVariantList AdvancedReportsScreenModel::paymentMethods() const
{
    QVariantList rows;
    if (m_overview)
        for (const ReportAmount& method : m_overview->paymentMethods)
            rows.append(row(method.key, Formatters::currency(method.amount)));
    return rows;
}

QVariantList AdvancedReportsScreenModel::orderTypes() const
{
    QVariantList rows;
    if (m_overview)
        for (const ReportCount& type : m_overview->orderTypes)
            rows.append(row(type.key, QString::number(type.count)));
    return rows;
}

QVariantList AdvancedReportsScreenModel::hourlyOrders() const
{
    QVariantList rows;
    if (!m_overview)
        return rows;
    QList<HourCount> hours = m_overview->hourlyOrders;
    std::sort(hours.begin(), hours.end(), [](const HourCount& a, const HourCount& b) { return a.hour < b.hour; });
    for (const HourCount& hour : hours)
        rows.append(row(QStringLiteral("%1:00").arg(hour.hour, 2, 10, QLatin1Char('0')), QString::number(hour.count)));
    return rows;
}

QVariantList AdvancedReportsScreenModel::waiters() const
{
    QVariantList rows;
    if (m_overview)
        for (const WaiterSales& waiter : m_overview->waiters)
            rows.append(row(waiter.name, QStringLiteral("%1 bills · %2")
                                             .arg(waiter.billCount)
                                             .arg(Formatters::currency(waiter.totalRevenue))));
    return rows;
}
