/*
 * Lets a manager clock a staff member in or out and correct the times of a record. The staff map
 * and the services both lead to start(), which has the base class follow that member's records for
 * the current month. Each recordsChanged then runs followOpenRecord(), whose open record id
 * decides whether the member counts as clocked in and which record clockOut() closes. Clocking and
 * editing keep separate busy flags and signals, so one does not block the other.
 */
#include "features/staff/screens/staff_attendance_correction_view_model.h"

#include "core/modules/service_set.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/staff/services/attendance_service.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

StaffAttendanceCorrectionViewModel::StaffAttendanceCorrectionViewModel(QObject* parent) : AttendancePageModel(parent)
{
    // Connected in the constructor the other one delegates to, so it is in place before either way
    // of attaching starts to follow records.
    connect(this, &AttendancePageModel::recordsChanged, this, &StaffAttendanceCorrectionViewModel::followOpenRecord);
}

StaffAttendanceCorrectionViewModel::StaffAttendanceCorrectionViewModel(const ServiceSet& services, const QVariantMap& staff,
                                                                       QObject* parent)
    : StaffAttendanceCorrectionViewModel(parent)
{
    m_staff = staff;
    attachTo(&services);
}

StaffAttendanceCorrectionViewModel::~StaffAttendanceCorrectionViewModel() = default;

void StaffAttendanceCorrectionViewModel::setStaff(const QVariantMap& staff)
{
    if (staff == m_staff)
        return;
    // Stored even without services; attach() calls start() later and picks it up.
    m_staff = staff;
    start();
}

void StaffAttendanceCorrectionViewModel::attach(const ServiceSet* services)
{
    m_services = services;
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("No app services"));
        return;
    }
    // The handle is kept so that editorName() can read the acting staff member at the moment of a
    // save.
    m_actingStaff = services->get<ProviderScope>().watch<LoggedInStaffProvider>();
    start();
}

void StaffAttendanceCorrectionViewModel::start()
{
    if (!m_services)
        return;
    // Keys absent from the map give empty strings. The period passed is the month of the Clock's
    // date, so a change of member starts from the current month again.
    follow(m_services->get<const AttendanceService>(), m_services->get<Clock>(), m_staff.value(QStringLiteral("staffId")).toString(),
           m_staff.value(QStringLiteral("staffName")).toString(), m_staff.value(QStringLiteral("staffEmail")).toString(),
           AttendancePeriod::monthOf(m_services->get<Clock>().nowDateTime().date()));
}

void StaffAttendanceCorrectionViewModel::followOpenRecord()
{
    std::optional<QString> open;
    // Takes the first of today's records without a clock-out; with none, the id becomes empty and
    // the member counts as clocked out.
    for (const AttendanceModel& record : summary().today)
        if (!record.clockOut) {
            open = record.id;
            break;
        }
    // Records can change without affecting the open one, and then no signal is sent.
    if (open == m_openRecordId)
        return;
    m_openRecordId = open;
    emit clockChanged();
}

// Trimming serves only the test: a name of spaces falls through to the next source, while an
// accepted name is returned as stored.
QString StaffAttendanceCorrectionViewModel::editorName() const
{
    if (!m_services)
        return QStringLiteral("Admin");
    if (m_actingStaff && m_actingStaff->value() && !m_actingStaff->value()->name.trimmed().isEmpty())
        return m_actingStaff->value()->name;
    const AuthState& state = m_services->get<FirebaseAuthNotifier>().state();
    if (state.user && !state.user->ownerName.trimmed().isEmpty())
        return state.user->ownerName;
    if (state.firebaseUser && !state.firebaseUser->email.trimmed().isEmpty())
        return state.firebaseUser->email;
    return QStringLiteral("Admin");
}

void StaffAttendanceCorrectionViewModel::clockIn()
{
    if (!attendance() || staffId().isEmpty() || clockedIn() || m_clockingIn)
        return;
    // Raised before the request starts, so a second tap returns at the guard above while the first
    // is under way.
    m_clockingIn = true;
    emit clockChanged();
    run(
        attendance()->clockIn(staffId(), displayName(), false, ClockSource::admin),
        [this](AttendanceModel record) {
            m_clockingIn = false;
            // Set from the answer itself, so clockedIn() turns true and clockOut() has its record
            // without waiting for the records to reload.
            m_openRecordId = record.id;
            emit clockChanged();
            say(displayName() + QStringLiteral(" clocked in"), SnackBarTone::success);
        },
        [this](const QString& error) {
            m_clockingIn = false;
            emit clockChanged();
            say(QStringLiteral("Error: ") + error, SnackBarTone::error);
        });
}

void StaffAttendanceCorrectionViewModel::clockOut()
{
    // Works on the id found by followOpenRecord() or left by clockIn(); without one there is
    // nothing to close.
    if (!attendance() || !m_openRecordId || m_clockingOut)
        return;
    m_clockingOut = true;
    emit clockChanged();
    run(
        attendance()->clockOut(staffId(), false, *m_openRecordId, ClockSource::admin),
        [this](bool) {
            m_clockingOut = false;
            m_openRecordId.reset();
            emit clockChanged();
            say(displayName() + QStringLiteral(" clocked out"), SnackBarTone::warning);
        },
        [this](const QString& error) {
            // The open id is left in place, so the clock-out can be tried again.
            m_clockingOut = false;
            emit clockChanged();
            say(QStringLiteral("Error: ") + error, SnackBarTone::error);
        });
}

void StaffAttendanceCorrectionViewModel::beginEdit()
{
    m_saving = false;
    m_editError.clear();
    emit editChanged();
}

void StaffAttendanceCorrectionViewModel::saveRecord(const QString& recordId, const QDateTime& clockIn,
                                                    const QDateTime& clockOut)
{
    // An invalid clock-in ends the call silently: no error text is set and nothing is sent.
    if (!attendance() || m_saving || !clockIn.isValid())
        return;
    const Timestamp in = Timestamp::fromDateTime(clockIn);
    std::optional<Timestamp> out;
    if (clockOut.isValid())
        out = Timestamp::fromDateTime(clockOut);
    // With 09:00 in and 08:30 out the error is shown and no request is made. Without a clock-out
    // there is nothing to compare.
    if (out && *out < in) {
        m_editError = outOfOrder;
        emit editChanged();
        return;
    }
    m_saving = true;
    m_editError.clear();
    emit editChanged();
    // Becomes clockedOut only together with a clock-out time; otherwise it is passed on empty.
    std::optional<AttendanceStatus> status;
    if (out)
        status = AttendanceStatus::clockedOut;
    run(
        attendance()->updateRecord(recordId, in, out, editorName(), status),
        [this] {
            m_saving = false;
            // Sent before editSaved, so saving() already reads false when listeners react to the
            // success.
            emit editChanged();
            emit editSaved();
        },
        [this](const QString& error) {
            m_saving = false;
            m_editError = QStringLiteral("Save failed: ") + error;
            emit editChanged();
        });
}
