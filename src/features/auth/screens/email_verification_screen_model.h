#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class ServiceSet;
class ResendWait;

// The web app's e-mail step: the signed-in address gets a verification link from the identity
// service when the step first shows, "Resend link" sends another at most once a minute, and
// "I've verified" asks the server again; once it says verified, the step reports done.
class EmailVerificationScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool newAccount READ newAccount NOTIFY changed)
public:
    static constexpr std::chrono::seconds resendInterval{60};

    explicit EmailVerificationScreenModel(QObject* parent = nullptr);
    explicit EmailVerificationScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~EmailVerificationScreenModel() override;

    QString email() const;
    // Seconds until "Resend link" sends again; 0 when it may.
    int resendSeconds() const;
    bool checking() const { return m_checking; }
    // An account whose shop is still to be set up: greeted as new, not back.
    bool newAccount() const;
    int sentCount() const { return m_sent; }

    Q_INVOKABLE void resend();
    Q_INVOKABLE void checkVerified();

signals:
    void changed();
    // The server says the address is verified.
    void verified();

protected:
    void attach(const ServiceSet* services) override;

private:
    void send();

    QPointer<const ServiceSet> m_services;
    std::unique_ptr<ResendWait> m_resendWait;
    bool m_sending = false;
    bool m_checking = false;
    int m_sent = 0;
};
