/*
 * Settles whose attendance the page shows and sends clock-ins, clock-outs and the chosen period on
 * to the services behind it. attach gathers the services and watches the staff session; each
 * change of that session runs resolveIdentity, which hands the id, name, email and period to the
 * base class through follow. The clock actions use the identity settled there, so they do nothing
 * before one exists.
 */
#include "features/staff/screens/my_attendance_screen_model.h"

#include "core/modules/service_set.h"
#include "core/data/app_database.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/staff/providers/my_attendance_range_provider.h"
#include "features/staff/services/attendance_service.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

MyAttendanceScreenModel::MyAttendanceScreenModel(QObject* parent) : AttendancePageModel(parent) {}

MyAttendanceScreenModel::MyAttendanceScreenModel(const ServiceSet& services, QObject* parent) : MyAttendanceScreenModel(parent)
{
    attachTo(&services);
}

MyAttendanceScreenModel::~MyAttendanceScreenModel() = default;

void MyAttendanceScreenModel::attach(const ServiceSet* services)
{
    m_services = services;
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("No app services"));
        return;
    }
    m_demo = services->get<AppDatabase>().isDemo();
    m_range = &services->get<ProviderScope>().kept<MyAttendanceRangeProvider>();
    m_signedIn = services->get<ProviderScope>().watch<LoggedInStaffProvider>();
    connect(m_signedIn.get(), &ProviderBase::changed, this, &MyAttendanceScreenModel::resolveIdentity);
    // The connection reports later changes only, so a session that is already known has to be
    // picked up here.
    resolveIdentity();
}

void MyAttendanceScreenModel::resolveIdentity()
{
    // Waits until the session has answered. Going on earlier would take the account for the page's
    // person even when a staff member is signed in. An error counts as an answer, so the account
    // still gets its page.
    if (!m_signedIn->hasValue() && !m_signedIn->hasError())
        return;
    const AuthState& state = m_services->get<FirebaseAuthNotifier>().state();
    const std::optional<StaffModel> staff = m_signedIn->value();
    const QString accountEmail = state.firebaseUser ? state.firebaseUser->email : QString();
    QString id;
    QString name;
    QString email;
    if (staff) {
        id = staff->id;
        name = staff->name;
        email = staff->email.value_or(QString());
    } else {
        // The demo id is used only without an account. With neither, the id stays empty and
        // hasIdentity() is false.
        if (state.firebaseUser)
            id = state.firebaseUser->uid;
        else if (m_demo)
            id = demoStaffId;
        name = state.user && !state.user->ownerName.isEmpty() ? state.user->ownerName : accountEmail;
        if (name.isEmpty())
            name = QStringLiteral("User");
        email = accountEmail;
    }
    // An unchanged person is not followed again, except while the page is still loading.
    if (id == staffId() && name == displayName() && email == this->email() && status() != Status::Loading)
        return;
    follow(m_services->get<const AttendanceService>(), m_services->get<Clock>(), id, name, email, m_range->value());
}

void MyAttendanceScreenModel::choosePeriod(const QDateTime& start, const QDateTime& end)
{
    setPeriod(start, end);
    // resolveIdentity reads the period from here, so a later change of person would bring back the
    // old one if only setPeriod were called. The pointer is null until services are attached.
    if (m_range)
        m_range->set(period());
}

void MyAttendanceScreenModel::clockIn()
{
    if (m_demo || !attendance() || !hasIdentity())
        return;
    clockAction<AttendanceModel>(attendance()->clockIn(staffId(), displayName()));
}

void MyAttendanceScreenModel::clockOut()
{
    // The shown record's id tells the service which one to clock out, so without a shown record
    // there is nothing to send.
    if (m_demo || !attendance() || !hasIdentity() || !summary().shown)
        return;
    clockAction<bool>(attendance()->clockOut(staffId(), true, summary().shown->id));
}
