#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class ServiceSet;
class ResendWait;

// The web app's phone page: a six-digit code texted to the owner's mobile number for the
// desktop's phone hand-off (its nonce), and checked on the server, which then records the
// number on the account. The desktop learns of it from its own poll.
class VerifyPhoneScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant nonce READ nonce WRITE setNonce NOTIFY changed)
    Q_PROPERTY(QVariant phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString phoneDigits READ phoneDigits NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
    Q_PROPERTY(bool verified READ verified NOTIFY changed)
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    static constexpr std::chrono::seconds resendInterval{60};

    explicit VerifyPhoneScreenModel(QObject* parent = nullptr);
    VerifyPhoneScreenModel(const ServiceSet& services, std::optional<QString> nonce, std::optional<QString> phone,
                           QObject* parent = nullptr);
    ~VerifyPhoneScreenModel() override;

    QVariant nonce() const { return m_nonce ? QVariant(*m_nonce) : QVariant(); }
    void setNonce(const QVariant& value);
    QVariant phone() const { return m_phone ? QVariant(*m_phone) : QVariant(); }
    void setPhone(const QVariant& value);
    // The query's number without "+91", for the field.
    QString phoneDigits() const;
    bool busy() const { return m_busy; }
    bool codeSent() const { return m_codeSent; }
    bool verified() const { return m_verified; }
    int resendSeconds() const;
    QString error() const { return m_error; }

    // What a refused call says on the page.
    static QString refusalText(const QString& errorText, const QString& otherwise);

    Q_INVOKABLE void sendCode(const QString& phoneDigits);
    Q_INVOKABLE void confirm(const QString& code);

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    QCoro::Task<> runSend(QString phone);
    QCoro::Task<> runConfirm(QString code);
    void setError(const QString& text);

    QPointer<const ServiceSet> m_services;
    std::unique_ptr<ResendWait> m_resendWait;
    std::optional<QString> m_nonce;
    std::optional<QString> m_phone;
    bool m_busy = false;
    bool m_codeSent = false;
    bool m_verified = false;
    QString m_error;
};
