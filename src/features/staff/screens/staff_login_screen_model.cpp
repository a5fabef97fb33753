/*
 * Signs a staff member in with an e-mail and then a PIN, and signs them out again with a
 * clock-out. submitEmail() opens the PIN step, digit() collects the PIN and starts verify() at the
 * last one, and a match is handed to the session before signedIn carries the route to open. The
 * busy flag blocks the PIN keys during a check. The signed-in member is read from a watched
 * provider, not from the login result.
 */
#include "features/staff/screens/staff_login_screen_model.h"

#include "core/modules/service_set.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/permissions/services/permission_center.h"
#include "features/staff/services/attendance_service.h"
#include "features/staff/providers/logged_in_staff_notifier.h"
#include "features/staff/services/staff_login_verifier.h"
#include "core/providers/provider_scope.h"

StaffLoginScreenModel::StaffLoginScreenModel(QObject* parent) : ScreenModel(parent)
{
    // This screen's own messages go to its own snack bar; the shell's, fetched in attach(), is
    // used only for the welcome.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

StaffLoginScreenModel::StaffLoginScreenModel(const ServiceSet& services, QObject* parent) : StaffLoginScreenModel(parent)
{
    attachTo(&services);
}

StaffLoginScreenModel::~StaffLoginScreenModel() = default;

void StaffLoginScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("No app services"));
        return;
    }
    m_verifier = &services->get<const StaffLoginVerifier>();
    m_session = &services->get<LoggedInStaffNotifier>();
    m_shellSnackBar = &services->get<SnackBarHost>();
    m_attendance = &services->get<const AttendanceService>();
    m_signedIn = services->get<ProviderScope>().watch<LoggedInStaffProvider>();
    connect(m_signedIn.get(), &ProviderBase::changed, this, &StaffLoginScreenModel::signedInChanged);
    setStatus(Status::Ready);
    // Someone may be signed in already, and the provider's changed signal alone would not announce
    // that to the page.
    emit signedInChanged();
}

void StaffLoginScreenModel::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

QString StaffLoginScreenModel::ownerHome()
{
    return PermissionCenter::homeRoute(true, nullptr, nullptr);
}

QString StaffLoginScreenModel::signedInName() const
{
    if (!m_signedIn || !m_signedIn->value())
        return {};
    return m_signedIn->value()->name;
}

// Emits stateChanged even for an unchanged text. Callers rely on this: they alter the PIN, the
// step or the busy flag first and then call it, so one signal covers both.
void StaffLoginScreenModel::setError(const QString& error)
{
    m_error = error;
    emit stateChanged();
}

void StaffLoginScreenModel::submitEmail()
{
    const QString trimmed = m_email.trimmed();
    // Looks only for an "@"; the address is judged later, together with the PIN, by the verifier.
    if (trimmed.isEmpty() || !trimmed.contains(QLatin1Char('@'))) {
        setError(invalidEmailMessage);
        return;
    }
    m_pinStep = true;
    setError({});
}

void StaffLoginScreenModel::backToEmail()
{
    m_pinStep = false;
    m_pin.clear();
    setError({});
}

void StaffLoginScreenModel::digit(const QString& digit)
{
    // Takes a single digit per call, and none while a check runs or once the PIN is full.
    if (!m_pinStep || m_busy || m_pin.size() >= pinDigits || digit.size() != 1 || !digit.front().isDigit())
        return;
    m_pin += digit;
    // Clears the previous refusal before verify() can start, so it is not shown beside the new
    // check.
    setError({});
    if (m_pin.size() == pinDigits)
        verify();
}

void StaffLoginScreenModel::backspace()
{
    if (m_busy || m_pin.isEmpty())
        return;
    m_pin.chop(1);
    setError({});
}

void StaffLoginScreenModel::clear()
{
    if (m_busy)
        return;
    m_pin.clear();
    setError({});
}

void StaffLoginScreenModel::verify()
{
    if (!m_verifier)
        return;
    m_busy = true;
    emit stateChanged();
    const QString email = m_email.trimmed().toLower();
    const QString pin = m_pin;
    run(
        m_verifier->verify(email, pin),
        [this](StaffPinCheck check) {
            m_busy = false;
            if (!check.staff) {
                // The step stays on the PIN with an empty entry, so the next digit begins a new
                // attempt for the same address.
                m_pin.clear();
                setError(check.refusal);
                return;
            }
            const StaffModel staff = *check.staff;
            // The session is set before signedIn is emitted, so the page that opens next finds the
            // member signed in.
            m_session->login(staff);
            m_pin.clear();
            setError({});
            // The sign-in page leaves for the member's home: the shell's snack bar outlives it.
            m_shellSnackBar->showMessage(
                QStringLiteral("Welcome, ") + staff.name + QStringLiteral("! (") + staff.roleLabel() + QLatin1Char(')'),
                SnackBarTone::success, int(SnackBarMessage::standardDuration.count()));
            emit signedIn(PermissionCenter::homeRoute(false, nullptr, &staff));
        },
        [this](const QString& failure) {
            m_busy = false;
            m_pin.clear();
            setError(QStringLiteral("Error: ") + failure);
        });
}

void StaffLoginScreenModel::clockOut()
{
    if (!m_attendance || m_clockingOut || !m_signedIn || !m_signedIn->value())
        return;
    // Copied because logout() ends the session the value comes from, while the message afterwards
    // still needs the name.
    const StaffModel staff = *m_signedIn->value();
    m_clockingOut = true;
    emit stateChanged();
    run(
        m_attendance->clockOut(staff.id),
        [this, staff](bool closed) {
            m_clockingOut = false;
            emit stateChanged();
            // Runs whether or not a record was closed; the flag only picks the wording, "clocked
            // out" or "signed out".
            m_session->logout();
            say(staff.name + (closed ? QStringLiteral(" clocked out") : QStringLiteral(" signed out")));
        },
        [this](const QString& failure) {
            // After a failure the session is kept, so the member can try again.
            m_clockingOut = false;
            emit stateChanged();
            say(QStringLiteral("Error: ") + failure, SnackBarTone::error);
        });
}
