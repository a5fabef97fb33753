#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

// The identity service refused the account of an invitation: `code` in the client SDK's form
// ("weak-password", "invalid-email", ...), with the service's own text.
class MemberAccountError : public std::exception
{
public:
    MemberAccountError(QString code, QString message)
        : m_code(std::move(code)), m_message(std::move(message)), m_what(m_message.toUtf8())
    {
    }

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    QByteArray m_what;
};
