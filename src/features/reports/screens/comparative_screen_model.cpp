/*
 * Compares the revenue and order count of the current week with those of the week before, as
 * totals and weekday by weekday. query() passes the start of the current week to weeksFrom(),
 * which gathers four service results into one Weeks value. The revenue, orders and day rows are
 * worked out from that stored value alone, so they belong to the same load, and they are empty
 * until a first load has succeeded.
 */
#include "features/reports/screens/comparative_screen_model.h"

#include "core/utils/formatters.h"

#include <QLocale>
#include <cmath>

namespace {

constexpr qint64 weekSeconds = 7 * 24 * 3600;

double sumOf(const QList<ReportAmount>& days)
{
    double sum = 0;
    for (const ReportAmount& day : days)
        sum += day.amount;
    return sum;
}

qint64 sumOf(const QList<ReportCount>& types)
{
    qint64 sum = 0;
    for (const ReportCount& type : types)
        sum += type.count;
    return sum;
}

// The revenue of the bills stored under that calendar day.
double amountOn(const QList<ReportAmount>& days, const QDate& day)
{
    // Entries are matched by ISO text such as "2026-09-14", so their keys must have that form. The
    // first match wins, and a day without an entry counts as 0.
    const QString key = day.toString(Qt::ISODate);
    for (const ReportAmount& entry : days)
        if (entry.key == key)
            return entry.amount;
    return 0;
}

// Only the shown amounts are rounded, 1234.5 becoming "₹1235"; the percentage and `up` use the
// unrounded values. Equal weeks count as up.
QVariantMap comparison(const QString& title, double last, double current, const QString& prefix)
{
    return {{"title", title},
            {"lastText", prefix + QString::number(std::llround(last))},
            {"thisText", prefix + QString::number(std::llround(current))},
            {"changeText", ComparativeScreenModel::changeText(last, current)},
            {"up", current - last >= 0}};
}

}  // namespace

ComparativeScreenModel::ComparativeScreenModel(QObject* parent) : ReportPageModel(0, parent)
{
}

ComparativeScreenModel::ComparativeScreenModel(const ServiceSet& services, QObject* parent)
    : ComparativeScreenModel(parent)
{
    attachTo(&services);
}

QString ComparativeScreenModel::changeText(double last, double current)
{
    // 400 then 500 gives "+25.0%"; 400 then 300 gives "-25.0%", the minus coming from the number
    // itself. The test on last avoids a division by zero, so 0 then 500 gives "+0.0%".
    const double change = last > 0 ? (current - last) / last * 100.0 : 0.0;
    return (current >= last ? QStringLiteral("+") : QString()) + QString::number(change, 'f', 1) + QLatin1Char('%');
}

QCoro::Task<ComparativeScreenModel::Weeks> ComparativeScreenModel::weeksFrom(const AdvancedReportsService& reports,
                                                                              QDateTime thisStart)
{
    const QDateTime lastStart = thisStart.addSecs(-weekSeconds);
    const QDateTime thisEnd = thisStart.addSecs(weekSeconds);
    // The four reads are requested before the first co_await, so no request has to wait for an
    // earlier result.
    auto lastDays = reports.dailyRevenue(lastStart, thisStart);
    auto thisDays = reports.dailyRevenue(thisStart, thisEnd);
    auto lastTypes = reports.orderTypeDistribution(lastStart, thisStart);
    auto thisTypes = reports.orderTypeDistribution(thisStart, thisEnd);
    Weeks weeks;
    weeks.lastStart = lastStart;
    weeks.thisStart = thisStart;
    weeks.lastDays = co_await std::move(lastDays);
    weeks.thisDays = co_await std::move(thisDays);
    weeks.lastTypes = co_await std::move(lastTypes);
    weeks.thisTypes = co_await std::move(thisTypes);
    co_return weeks;
}

void ComparativeScreenModel::query()
{
    run(
        weeksFrom(reports(), weekStartOf(now())),
        [this](Weeks weeks) {
            // Stored before finish(), so that whatever finish() sets off already reads the new
            // weeks. The failure path leaves the earlier weeks in place.
            m_weeks = std::move(weeks);
            finish(true);
        },
        [this](const QString& error) { finish(false, error); });
}

QVariantMap ComparativeScreenModel::revenue() const
{
    if (!m_weeks)
        return {};
    return comparison(QStringLiteral("Revenue"), sumOf(m_weeks->lastDays), sumOf(m_weeks->thisDays),
                      QStringLiteral("₹"));
}

QVariantMap ComparativeScreenModel::orders() const
{
    if (!m_weeks)
        return {};
    return comparison(QStringLiteral("Total Orders"), double(sumOf(m_weeks->lastTypes)),
                      double(sumOf(m_weeks->thisTypes)), QString());
}

QVariantList ComparativeScreenModel::dayRows() const
{
    QVariantList rows;
    if (!m_weeks)
        return rows;
    // Each row is one weekday of both weeks, found by the bills' stored day, so a week with
    // fewer days of sales leaves the others at ₹0 where they fall.
    const QLocale english(QLocale::English);
    for (int i = 0; i < 7; ++i) {
        // The two weeks start seven days apart, so the same i falls on the same weekday in both
        // and one name serves the row.
        const QDate lastDay = m_weeks->lastStart.date().addDays(i);
        const double last = amountOn(m_weeks->lastDays, lastDay);
        const double current = amountOn(m_weeks->thisDays, m_weeks->thisStart.date().addDays(i));
        rows.append(QVariantMap{{"weekday", english.dayName(lastDay.dayOfWeek(), QLocale::ShortFormat)},
                                {"lastText", Formatters::wholeRupees(last)},
                                {"thisText", Formatters::wholeRupees(current)},
                                {"up", current >= last}});
    }
    return rows;
}
