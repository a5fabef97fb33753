#pragma once
#include <QString>
#include <stdexcept>

// A handler's refusal, sent to the caller as {"error": {"status", "message"}} with the status's
// HTTP code. Anything else a handler throws is an internal error whose text stays on the server.
class FunctionError : public std::runtime_error
{
public:
    // `status` is one of the callable protocol's: "INVALID_ARGUMENT", "UNAUTHENTICATED",
    // "PERMISSION_DENIED", "NOT_FOUND", "ALREADY_EXISTS", "FAILED_PRECONDITION", ...
    FunctionError(QString status, const QString& message);

    const QString& status() const { return m_status; }
    QString message() const { return QString::fromStdString(what()); }
    int httpStatus() const { return httpStatusOf(m_status); }

    static int httpStatusOf(const QString& status);

private:
    QString m_status;
};
