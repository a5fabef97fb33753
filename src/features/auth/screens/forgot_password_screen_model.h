#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class ServiceSet;
class ClockTimer;
class FirebaseAuthNotifier;

// "/forgot-password": the identity service mails a reset link to the address typed, then the
// page says what to do next. After a link went out, another request within a minute is
// dropped without a word. The error shown is the sign-in state's.
class ForgotPasswordScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool sent READ sent NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString sentTo READ sentTo NOTIFY changed)
public:
    static constexpr int cooldownSeconds = 60;

    explicit ForgotPasswordScreenModel(QObject* parent = nullptr);
    explicit ForgotPasswordScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~ForgotPasswordScreenModel() override;

    bool sending() const { return m_sending; }
    bool sent() const { return m_sent; }
    QString emailError() const { return m_emailError; }
    QString error() const;
    QString sentTo() const { return m_sentTo; }
    int cooldown() const { return m_cooldown; }

    // "Send Reset Link" and Enter in the field; while a request runs it does nothing.
    Q_INVOKABLE void sendResetEmail(const QString& email);
    // The frame's back control: the success view goes back to the e-mail step; true when it
    // did, false when the page itself should be left.
    Q_INVOKABLE bool back();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void startCooldown();

    QPointer<const ServiceSet> m_services;
    FirebaseAuthNotifier* m_auth = nullptr;
    std::unique_ptr<ClockTimer> m_cooldownTimer;
    bool m_sending = false;
    bool m_sent = false;
    int m_cooldown = 0;
    QString m_emailError;
    QString m_sentTo;
};
