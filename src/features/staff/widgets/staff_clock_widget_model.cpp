/*
 * Drives the staff clock card from two watched providers and a timer. The signed-in staff member
 * decides whose records of today are watched; every change of either provider, and every timer
 * tick, runs recompute(), which rebuilds the state and emits one changed signal for all the
 * properties. clockAction() starts a clock-in or clock-out and never edits that state itself, so
 * the card follows the records as they arrive.
 */
#include "features/staff/widgets/staff_clock_widget_model.h"

#include "core/modules/service_set.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/staff/models/attendance_formats.h"
#include "features/staff/providers/today_attendance_provider.h"
#include "features/staff/services/attendance_service.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

StaffClockWidgetModel::StaffClockWidgetModel(QObject* parent) : ScreenModel(parent)
{
    // Messages raised with say() reach the card's own snack bar this way.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

StaffClockWidgetModel::StaffClockWidgetModel(const ServiceSet& services, QObject* parent) : StaffClockWidgetModel(parent)
{
    attachTo(&services);
}

StaffClockWidgetModel::~StaffClockWidgetModel() = default;

void StaffClockWidgetModel::attach(const ServiceSet* services)
{
    // Without services the pointers stay null, so the getters and clockAction() check them before
    // use.
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("No app services"));
        return;
    }
    m_clock = &services->get<Clock>();
    m_attendance = &services->get<const AttendanceService>();
    m_providers = &services->get<ProviderScope>();
    m_staff = m_providers->watch<LoggedInStaffProvider>();
    connect(m_staff.get(), &ProviderBase::changed, this, &StaffClockWidgetModel::recompute);
    m_redraw = std::make_unique<ClockTimer>(*m_clock, redrawInterval);
    connect(m_redraw.get(), &ClockTimer::timeout, this, &StaffClockWidgetModel::recompute);
    m_redraw->start();
    recompute();
}

void StaffClockWidgetModel::recompute()
{
    const std::optional<StaffModel> staff = m_staff ? m_staff->value() : std::nullopt;
    // Today's records of whoever is signed in here, listened to only while somebody is: their
    // own are all the card counts, and all a member with just their own attendance may read.
    const QString staffId = staff ? staff->id : QString();
    // Also true on sign-out, where staffId is empty. When A is replaced by B, A's records are let
    // go here and B's are watched in the same pass.
    if (m_today && staffId != m_todayOf) {
        // Disconnected before the handle is released, so that a provider still alive elsewhere
        // can't keep calling recompute() for the previous person.
        disconnect(m_today.get(), nullptr, this, nullptr);
        m_today = {};
    }
    if (staff && !m_today) {
        m_today = m_providers->watch<TodayAttendanceProvider>(staffId);
        m_todayOf = staffId;
        connect(m_today.get(), &ProviderBase::changed, this, &StaffClockWidgetModel::recompute);
    }
    // Until the first list arrives the state is reset, so the card never shows the previous
    // person's minutes.
    if (staff && m_today && m_today->hasValue())
        m_state = StaffClockState::of(staff->id, m_today->value(), m_clock->now());
    else
        m_state = StaffClockState();
    // Nobody signed in is a normal, ready state; otherwise showProviderState decides from the
    // records' provider.
    if (!m_today)
        setStatus(Status::Ready);
    else if (showProviderState(*m_today))
        setStatus(Status::Ready);
    emit changed();
}

bool StaffClockWidgetModel::shown() const
{
    return m_staff && m_staff->value().has_value() && m_today && !m_today->hasError();
}

bool StaffClockWidgetModel::loading() const
{
    // Also true while nobody is signed in, when shown() already hides the card.
    return !m_today || !m_today->hasValue() || m_today->isLoading();
}

QString StaffClockWidgetModel::todayText() const
{
    return QStringLiteral("Today: ") + formatMinutes(m_state.workedMinutes);
}

QString StaffClockWidgetModel::sinceText() const
{
    return m_clock ? m_state.sinceText(m_clock->now()) : QString();
}

QString StaffClockWidgetModel::address() const
{
    // Empty when there is no open record or when it was saved without an address.
    return m_state.open ? m_state.open->clockInAddress.value_or(QString()) : QString();
}

QString StaffClockWidgetModel::clockOutQuestion() const
{
    return QStringLiteral("You have worked ") + formatMinutes(m_state.workedMinutes)
        + QStringLiteral(" today.\nAre you sure you want to clock out?");
}

void StaffClockWidgetModel::clockAction()
{
    const std::optional<StaffModel> staff = m_staff ? m_staff->value() : std::nullopt;
    if (m_busy || !staff || !m_attendance)
        return;
    // Set before the call starts, so a second press is ignored until one of the callbacks clears
    // it. Both the success and the failure path have to do so, or the button would stay blocked.
    m_busy = true;
    emit changed();
    const auto failed = [this](const QString& error) {
        m_busy = false;
        emit changed();
        say(QStringLiteral("Error: ") + error, SnackBarTone::error);
    };
    // The state as last recomputed chooses the direction, and the open record's id names the one
    // to close.
    if (m_state.open) {
        run(m_attendance->clockOut(staff->id, true, m_state.open->id),
            [this](bool) {
                m_busy = false;
                emit changed();
                say(QStringLiteral("Clocked out successfully"), SnackBarTone::warning, 3000);
            },
            failed);
        return;
    }
    run(m_attendance->clockIn(staff->id, staff->name),
        [this](AttendanceModel record) {
            m_busy = false;
            emit changed();
            // A missing and an empty address are treated alike: both show the clock-in time
            // instead.
            const QString address = record.clockInAddress.value_or(QString());
            say(address.isEmpty() ? QStringLiteral("Clocked in at ") + AttendanceFormats::clockTime(record.clockIn)
                                  : QStringLiteral("Clocked in · ") + address,
                SnackBarTone::success, 3000);
        },
        failed);
}
