#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

// A guarded write was refused. The message is the complete user-facing refusal; screens show it
// unchanged.
class ModulePermissionDenied : public std::exception
{
public:
    explicit ModulePermissionDenied(QString message)
        : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
