/*
 * Runs the load cycle the report pages share: load() raises the loading flag and calls the page's
 * query(), whose outcome goes to finish(). Attaching must come first, since it sets the service
 * and the clock that reports() and now() dereference. A success emits resultChanged, on which
 * views read again, so a page stores its data before calling finish(true).
 */
#include "features/reports/screens/report_page_model.h"

#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/reports/services/advanced_reports_service.h"

ReportPageModel::ReportPageModel(int days, QObject* parent)
    : RightsPageModel(PermissionModules::reports, parent), m_days(days)
{
}

void ReportPageModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Reports are not available."));
        return;
    }
    followRights(*services);
    m_reports = &services->get<const AdvancedReportsService>();
    m_clock = &services->get<Clock>();
    setStatus(Status::Empty);
    if (m_days > 0) {
        m_end = now();
        // For 7 days this is 604800 seconds before the end; the qint64 keeps a large day count
        // from overflowing int.
        m_start = m_end.addSecs(-qint64(m_days) * 24 * 3600);
        emit periodChanged();
    }
}

void ReportPageModel::load()
{
    if (!m_reports)
        return;
    resetRuns();
    // Raised before query(), so that a run ending at once is not left showing as loading.
    setLoading(true);
    query();
}

QDateTime ReportPageModel::now() const
{
    return m_clock->nowDateTime();
}

void ReportPageModel::setRange(const QDateTime& first, const QDateTime& last)
{
    if (!first.isValid() || !last.isValid() || last.date() < first.date())
        return;
    m_start = QDateTime(first.date(), QTime(0, 0));
    m_end = QDateTime(last.date().addDays(1), QTime(0, 0));
    emit periodChanged();
    load();
}

void ReportPageModel::clearResult()
{
    resetRuns();
    setLoading(false);
    m_loaded = false;
    setStatus(Status::Empty);
    emit resultChanged();
}

QDateTime ReportPageModel::weekStartOf(const QDateTime& at)
{
    const QDate day = at.date();
    // dayOfWeek() is 1 for Monday and 7 for Sunday: Wednesday goes back 2 days, Sunday 6, Monday
    // none.
    return QDateTime(day.addDays(1 - day.dayOfWeek()), QTime(0, 0));
}

void ReportPageModel::finish(bool ok, const QString& error)
{
    setLoading(false);
    if (!ok) {
        setStatus(Status::Failed, error);
        return;
    }
    m_loaded = true;
    setStatus(Status::Ready);
    emit resultChanged();
}

void ReportPageModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}
