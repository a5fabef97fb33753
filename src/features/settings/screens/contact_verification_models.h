#pragma once
#include "core/async/clock_timer.h"
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/providers/phone_auth_notifier.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <utility>

class FirebaseAuthNotifier;

// The "Verify Email" dialog: a six-digit code sent to the own profile's address, then typed
// back; the server's confirmation turns the address verified. "Resend OTP" waits 60 seconds.
class EmailVerificationDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool verifying READ verifying NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    static constexpr int resendSeconds = 60;

    explicit EmailVerificationDialogModel(QObject* parent = nullptr);
    explicit EmailVerificationDialogModel(const ServiceSet& services, QObject* parent = nullptr);

    QString email() const;
    bool codeSent() const { return m_codeSent; }
    bool sending() const { return m_sending; }
    bool verifying() const { return m_verifying; }
    int countdown() const { return m_countdown; }
    QString error() const { return m_error; }
    SnackBarHost* snackBar() { return &m_snackBar; }

    // Each opening starts afresh: no code sent, no countdown, no message.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void sendOtp();
    Q_INVOKABLE void verifyOtp(const QString& code);
    // "Cancel": the countdown stops with the dialog.
    Q_INVOKABLE void cancel();

signals:
    void changed();
    // The address is verified: the dialog closes and the page says so.
    void verified();

protected:
    void attach(const ServiceSet* services) override;

private:
    void startResendTimer();
    void failWith(const QString& fallback);

    FirebaseAuthNotifier* m_auth = nullptr;
    SnackBarHost m_snackBar;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_codeSent = false;
    bool m_sending = false;
    bool m_verifying = false;
    int m_countdown = 0;
    QString m_error;
};

// The "Phone Verification" dialog of the desktop: a hand-off on the server, the web app's phone
// page opened with it, where the code is typed; then the server's state asked for again.
class PhoneVerificationDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit PhoneVerificationDialogModel(QObject* parent = nullptr);
    explicit PhoneVerificationDialogModel(const ServiceSet& services, QObject* parent = nullptr);

    QString phone() const { return m_phone; }
    void setPhone(const QString& phone);
    SnackBarHost* snackBar() { return &m_snackBar; }

    // The page's query in its order: "source", "uid", then the hand-off's "token" and "nonce",
    // the identity's "email" and "+91" with the field's last ten digits, each only when there.
    static QList<std::pair<QString, QString>> pageQuery(const QString& uid, const std::optional<QString>& token,
                                                        const std::optional<QString>& nonce, const QString& email,
                                                        const QString& phoneField);

    // Each opening: the phone notifier reset and the own profile's phone in the field.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void openBrowserVerification();
    Q_INVOKABLE void refreshVerificationStatus();

signals:
    void changed();
    void verified();

protected:
    void attach(const ServiceSet* services) override;

private:
    const ServiceSet* m_services = nullptr;
    FirebaseAuthNotifier* m_auth = nullptr;
    ProviderHandle<PhoneAuthNotifier> m_phoneAuth;
    SnackBarHost m_snackBar;
    QString m_phone;
};
