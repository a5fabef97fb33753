#pragma once
#include <QString>

#include <stdexcept>

// A clock event the attendance service itself refused (geofence, no fix, already clocked in,
// times out of order). Its text reads "Exception: " and the message, as screens show it.
class AttendanceRefusal : public std::runtime_error
{
public:
    explicit AttendanceRefusal(const QString& message)
        : std::runtime_error((QStringLiteral("Exception: ") + message).toStdString()), m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
