/*
 * Shows one month's revenue, in total and by day, from the figures dailyRevenue() returns.
 * Attaching picks the current month, load() reaches query(), and the stored days then feed
 * totalText() and days(). Moving to another month clears the result, and nothing is read again
 * until the next load.
 */
#include "features/reports/screens/pnl_report_screen_model.h"

#include "core/utils/formatters.h"

#include <QLocale>

PnlReportScreenModel::PnlReportScreenModel(QObject* parent) : ReportPageModel(0, parent)
{
}

PnlReportScreenModel::PnlReportScreenModel(const ServiceSet& services, QObject* parent)
    : PnlReportScreenModel(parent)
{
    attachTo(&services);
}

void PnlReportScreenModel::attach(const ServiceSet* services)
{
    // The base goes first: now() reads the clock it sets.
    ReportPageModel::attach(services);
    if (!services)
        return;
    const QDate today = now().date();
    m_month = QDate(today.year(), today.month(), 1);
    emit monthChanged();
}

void PnlReportScreenModel::moveMonth(int months)
{
    if (!m_month.isValid())
        return;
    // The month is held as its first day, so addMonths() never has to shorten it, as it would turn
    // 31 January into 28 February.
    m_month = m_month.addMonths(months);
    emit monthChanged();
    clearResult();
}

QString PnlReportScreenModel::monthText() const
{
    if (!m_month.isValid())
        return {};
    return QLocale(QLocale::English).monthName(m_month.month(), QLocale::ShortFormat) + QLatin1Char(' ')
           + QString::number(m_month.year());
}

void PnlReportScreenModel::query()
{
    const QDate month = m_month;
    // December 2026 is read from 1 December 00:00 up to, but not including, 1 January 2027 00:00.
    run(
        reports().dailyRevenue(QDateTime(month, QTime(0, 0)), QDateTime(month.addMonths(1), QTime(0, 0))),
        [this](QList<ReportAmount> days) {
            m_days = std::move(days);
            finish(true);
        },
        [this](const QString& error) { finish(false, error); });
}

QString PnlReportScreenModel::totalText() const
{
    double total = 0;
    for (const ReportAmount& day : m_days)
        total += day.amount;
    return Formatters::wholeRupees(total);
}

QVariantList PnlReportScreenModel::days() const
{
    QVariantList rows;
    for (const ReportAmount& day : m_days)
        rows.append(QVariantMap{{"label", day.key}, {"amountText", Formatters::wholeRupees(day.amount)}});
    return rows;
}
