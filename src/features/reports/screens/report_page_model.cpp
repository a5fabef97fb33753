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
    m_end = services->get<Clock>().nowDateTime();
    m_start = m_end.addSecs(-qint64(m_days) * 24 * 3600);
    setStatus(Status::Empty);
    emit periodChanged();
}

void ReportPageModel::load()
{
    if (!m_reports)
        return;
    resetRuns();
    setLoading(true);
    query(*m_reports, m_start, m_end);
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
