#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class AttendanceService;
class LoggedInStaffNotifier;
class LoggedInStaffProvider;
class StaffLoginVerifier;

// The PIN sign-in of staff on the store's shared device: the e-mail step, then four digits on
// the pad; the fourth digit starts the check at once. A wrong PIN empties the PIN and says why;
// a success signs the member in on this device and names the member's home page. The member
// signed in on the device may clock out and sign out here in one step.
class StaffLoginScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString shownEmail READ shownEmail NOTIFY emailChanged)
    Q_PROPERTY(int pinLength READ pinLength NOTIFY stateChanged)
    Q_PROPERTY(bool pinStep READ pinStep NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString signedInName READ signedInName NOTIFY signedInChanged)
    Q_PROPERTY(bool clockingOut READ clockingOut NOTIFY stateChanged)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(QString ownerHome READ ownerHome CONSTANT)
public:
    static constexpr int pinDigits = 4;
    static inline const QString invalidEmailMessage = QStringLiteral("Enter a valid email address");

    explicit StaffLoginScreenModel(QObject* parent = nullptr);
    explicit StaffLoginScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~StaffLoginScreenModel() override;

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString shownEmail() const { return m_email.trimmed(); }
    int pinLength() const { return int(m_pin.size()); }
    bool pinStep() const { return m_pinStep; }
    bool busy() const { return m_busy; }
    QString errorMessage() const { return m_error; }
    // The PIN staff member signed in on this device; empty when nobody is.
    QString signedInName() const;
    bool clockingOut() const { return m_clockingOut; }
    SnackBarHost* snackBar() { return &m_snackBar; }
    // Where leaving the sign-in with no page below it leads: the owner's home.
    static QString ownerHome();

    Q_INVOKABLE void submitEmail();
    // "Change" and the back arrow of the PIN step: the e-mail stays.
    Q_INVOKABLE void backToEmail();
    Q_INVOKABLE void digit(const QString& digit);
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void clear();
    // Clocks the signed-in member out of today's open record, then signs them out; a refused
    // clock-out keeps them signed in and says why.
    Q_INVOKABLE void clockOut();

signals:
    void emailChanged();
    void stateChanged();
    void signedInChanged();
    // The member is signed in: the page opens their home page.
    void signedIn(const QString& homeRoute);

private:
    void attach(const ServiceSet* services) override;
    void verify();
    void setError(const QString& error);

    const StaffLoginVerifier* m_verifier = nullptr;
    LoggedInStaffNotifier* m_session = nullptr;
    const AttendanceService* m_attendance = nullptr;
    SnackBarHost* m_shellSnackBar = nullptr;
    ProviderHandle<LoggedInStaffProvider> m_signedIn;
    SnackBarHost m_snackBar;
    QString m_email;
    QString m_pin;
    bool m_pinStep = false;
    bool m_busy = false;
    bool m_clockingOut = false;
    QString m_error;
};
