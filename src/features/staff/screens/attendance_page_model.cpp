/*
 * Turns one person's attendance stream into a summary that the page's properties read. follow()
 * stores the services, identity and period and then calls listen(), which subscribes; setPeriod()
 * changes the period alone and subscribes again. Each delivered list replaces the whole summary,
 * and the status is set before recordsChanged makes the bindings read again. Without a service or
 * a staff id, listen() subscribes to nothing and leaves the status at Loading.
 */
#include "features/staff/screens/attendance_page_model.h"

#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "features/staff/services/attendance_service.h"

AttendancePageModel::AttendancePageModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

AttendancePageModel::~AttendancePageModel() = default;

QVariant AttendancePageModel::shownRecord() const
{
    return m_summary.shown ? QVariant::fromValue(*m_summary.shown) : QVariant();
}

QVariantList AttendancePageModel::days() const
{
    QVariantList days;
    for (const AttendanceDay& day : m_summary.byDay) {
        QVariantList records;
        for (const AttendanceModel& record : day.records)
            records.append(QVariant::fromValue(record));
        days.append(QVariantMap{{QStringLiteral("key"), day.key}, {QStringLiteral("records"), records}});
    }
    return days;
}

void AttendancePageModel::follow(const AttendanceService& attendance, Clock& clock, QString staffId,
                                 QString displayName, QString email, AttendancePeriod period)
{
    m_attendance = &attendance;
    m_clock = &clock;
    m_staffId = std::move(staffId);
    m_displayName = std::move(displayName);
    m_email = std::move(email);
    m_period = period;
    emit identityChanged();
    listen();
}

void AttendancePageModel::setPeriod(const QDateTime& start, const QDateTime& end)
{
    if (!start.isValid() || !end.isValid())
        return;
    // Only the local dates are kept, so the times of day in the chosen range have no effect.
    m_period = {start.toLocalTime().date(), end.toLocalTime().date()};
    listen();
}

void AttendancePageModel::listen()
{
    // The old subscription ends first, so a late list for the former person or period can't fill
    // the cleared summary.
    m_records.cancel();
    m_summary = AttendanceSummary();
    setStatus(Status::Loading);
    emit recordsChanged();
    if (!m_attendance || m_staffId.isEmpty())
        return;
    try {
        m_records = m_attendance->staffAttendanceStream(m_staffId, m_period.startMoment(), m_period.endMoment())
                        .listen(
                            this,
                            [this](const QList<AttendanceModel>& records) {
                                // The date is read at each delivery, so a page left open past
                                // midnight judges the next list by the new day.
                                m_summary = AttendanceSummary::of(records, m_clock->nowDateTime().date());
                                setStatus(records.isEmpty() ? Status::Empty : Status::Ready);
                                emit recordsChanged();
                            },
                            [this](const std::exception_ptr& error) { streamFailed(::errorText(error)); });
    } catch (...) {
        // A throw while the stream is being made takes the same virtual route as an error it
        // reports later.
        streamFailed(::errorText(std::current_exception()));
    }
}

void AttendancePageModel::streamFailed(const QString& error)
{
    setStatus(Status::Failed, QStringLiteral("Error: ") + error);
}
