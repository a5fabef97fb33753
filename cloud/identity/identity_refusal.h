#pragma once
#include <QString>
#include <stdexcept>

// A refusal of the identity service, sent as {"error": {"code", "message"}}; the message is one
// of the service's own ("EMAIL_EXISTS", "INVALID_LOGIN_CREDENTIALS", ...).
class IdentityRefusal : public std::runtime_error
{
public:
    explicit IdentityRefusal(const QString& message, int status = 400)
        : std::runtime_error(message.toStdString()), m_status(status)
    {
    }
    int status() const { return m_status; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_status;
};
