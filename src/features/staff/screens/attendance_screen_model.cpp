/*
 * Works out from the auth state whose attendance to show and hands that identity to the base
 * model, which does the streaming. Without an id it watches today's records and the active staff
 * instead, and names() merges the two. The clock actions go through the attendance service and
 * change no state here.
 */
#include "features/staff/screens/attendance_screen_model.h"

#include "core/modules/service_set.h"
#include "core/data/app_database.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "core/data/active_store_manager.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "features/staff/providers/today_attendance_provider.h"
#include "features/staff/services/attendance_service.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

AttendanceScreenModel::AttendanceScreenModel(QObject* parent) : AttendancePageModel(parent) {}

AttendanceScreenModel::AttendanceScreenModel(const ServiceSet& services, QObject* parent) : AttendanceScreenModel(parent)
{
    attachTo(&services);
}

AttendanceScreenModel::~AttendanceScreenModel() = default;

void AttendanceScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("No app services"));
        return;
    }
    const AuthState& state = services->get<FirebaseAuthNotifier>().state();
    // Either the auth state or the database can mark a demo; the flag then decides the id, the
    // email and how a failed stream is shown.
    m_demo = state.isDemoMode || services->get<AppDatabase>().isDemo();
    QString id;
    // A demo without a user falls back to the demo store's id; outside a demo the id stays empty
    // unless a Firebase user is signed in.
    if (m_demo)
        id = state.user ? state.user->id : QString::fromLatin1(ActiveStoreManager::demoStoreId);
    else if (state.firebaseUser)
        id = state.firebaseUser->uid;
    const QString accountEmail = state.firebaseUser ? state.firebaseUser->email : QString();
    QString name = state.user && !state.user->ownerName.isEmpty() ? state.user->ownerName : accountEmail;
    if (name.isEmpty())
        name = QStringLiteral("User");
    const QString email = m_demo && state.user ? state.user->email.value_or(QString()) : accountEmail;
    if (id.isEmpty()) {
        m_today = services->get<ProviderScope>().watch<TodayAttendanceProvider>();
        m_staff = services->get<ProviderScope>().watch<ActiveStaffStreamProvider>();
        connect(m_today.get(), &ProviderBase::changed, this, &AttendanceScreenModel::namesChanged);
        connect(m_staff.get(), &ProviderBase::changed, this, &AttendanceScreenModel::namesChanged);
    }
    follow(services->get<const AttendanceService>(), services->get<Clock>(), id, name, email,
           AttendancePeriod::monthOf(services->get<Clock>().nowDateTime().date()));
    // Has to come after follow(), which has just set Loading and, with an empty id, started no
    // stream that could end it.
    if (id.isEmpty())
        setStatus(Status::Ready);
}

// A demo fails with the error's text; otherwise the text is dropped and the page shows its empty
// state.
void AttendanceScreenModel::streamFailed(const QString& error)
{
    if (m_demo)
        setStatus(Status::Failed, QStringLiteral("Could not load demo attendance: ") + error);
    else
        setStatus(Status::Empty);
}

// A provider that isn't watched or has failed counts as done, so one failure doesn't hold back the
// other's names.
bool AttendanceScreenModel::namesLoading() const
{
    const auto waiting = [](const ProviderBase* provider) { return provider && !provider->hasValue() && !provider->hasError(); };
    return waiting(m_today.get()) || waiting(m_staff.get());
}

// Names from today's records come first, then the active staff not yet listed, compared exactly:
// records A, B, A and staff B, C give A, B, C.
QStringList AttendanceScreenModel::names() const
{
    QStringList names;
    if (m_today && !m_today->hasError())
        for (const AttendanceModel& record : m_today->value())
            if (!record.staffName.isEmpty() && !names.contains(record.staffName))
                names.append(record.staffName);
    if (m_staff && !m_staff->hasError())
        for (const StaffModel& staff : m_staff->value())
            if (!names.contains(staff.name))
                names.append(staff.name);
    return names;
}

void AttendanceScreenModel::clockIn()
{
    if (!attendance() || !hasIdentity())
        return;
    clockAction<AttendanceModel>(attendance()->clockIn(staffId(), displayName(), true, ClockSource::admin));
}

void AttendanceScreenModel::clockOut()
{
    // The shown record is needed because its id goes with the request.
    if (!attendance() || !hasIdentity() || !summary().shown)
        return;
    clockAction<bool>(attendance()->clockOut(staffId(), true, summary().shown->id, ClockSource::admin));
}
