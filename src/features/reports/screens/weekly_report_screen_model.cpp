/*
 * Loads the current week's revenue by day and by payment method as one result. query() fixes the
 * week's start, weekOf() gathers both lists, and only when both have arrived are they stored and
 * finish() called. The total and the rows are built from that stored week at each call.
 */
#include "features/reports/screens/weekly_report_screen_model.h"

#include "core/utils/formatters.h"

WeeklyReportScreenModel::WeeklyReportScreenModel(QObject* parent) : ReportPageModel(0, parent)
{
}

WeeklyReportScreenModel::WeeklyReportScreenModel(const ServiceSet& services, QObject* parent)
    : WeeklyReportScreenModel(parent)
{
    attachTo(&services);
}

QCoro::Task<WeeklyReportScreenModel::Week> WeeklyReportScreenModel::weekOf(const AdvancedReportsService& reports,
                                                                            QDateTime start, QDateTime end)
{
    // QCoro tasks start when called, so both reads are under way before the first is awaited.
    // `start` and `end` are taken by value because the coroutine can outlive the call; `reports`
    // is a reference and must outlive the task.
    auto days = reports.dailyRevenue(start, end);
    auto methods = reports.revenueByPaymentMethod(start, end);
    Week week;
    week.days = co_await std::move(days);
    week.methods = co_await std::move(methods);
    co_return week;
}

void WeeklyReportScreenModel::query()
{
    const QDateTime start = weekStartOf(now());
    run(
        weekOf(reports(), start, start.addSecs(7 * 24 * 3600)),
        [this, start](Week week) {
            // Stored together with the data, so weekStart() still names the week shown if a later
            // load fails.
            m_weekStart = start;
            m_week = std::move(week);
            finish(true);
        },
        [this](const QString& error) { finish(false, error); });
}

QString WeeklyReportScreenModel::weekTotalText() const
{
    double total = 0;
    for (const ReportAmount& day : m_week.days)
        total += day.amount;
    return Formatters::wholeRupees(total);
}

QVariantList WeeklyReportScreenModel::days() const
{
    QVariantList rows;
    for (const ReportAmount& day : m_week.days)
        rows.append(QVariantMap{{"day", day.key}, {"amountText", Formatters::wholeRupees(day.amount)}});
    return rows;
}

QVariantList WeeklyReportScreenModel::methods() const
{
    QVariantList rows;
    for (const ReportAmount& method : m_week.methods) {
        const QString label = method.key.toLower();
        // Only the comparison ignores case: the row keeps the label as the service gave it.
        const QString icon = label == QLatin1String("cash") ? QStringLiteral("payments")
                             : label == QLatin1String("upi") ? QStringLiteral("qr_code")
                                                             : QStringLiteral("payment");
        rows.append(
            QVariantMap{{"label", method.key}, {"icon", icon}, {"amountText", Formatters::wholeRupees(method.amount)}});
    }
    return rows;
}
