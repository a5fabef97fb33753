/*
 * Carries a refusal's status beside its message and maps the status to an HTTP code.
 */
#include "functions/function_error.h"

#include <QHash>

// The message is kept as UTF-8 in the base class, from which message() reads it back.
FunctionError::FunctionError(QString status, const QString& message)
    : std::runtime_error(message.toStdString()), m_status(std::move(status))
{
}

int FunctionError::httpStatusOf(const QString& status)
{
    static const QHash<QString, int> codes{
        {"INVALID_ARGUMENT", 400},  {"FAILED_PRECONDITION", 400}, {"OUT_OF_RANGE", 400},
        {"UNAUTHENTICATED", 401},   {"PERMISSION_DENIED", 403},   {"NOT_FOUND", 404},
        {"ALREADY_EXISTS", 409},    {"ABORTED", 409},             {"RESOURCE_EXHAUSTED", 429},
        {"CANCELLED", 499},         {"UNIMPLEMENTED", 501},       {"UNAVAILABLE", 503},
        {"DEADLINE_EXCEEDED", 504},
    };
    // A status outside the table, "INTERNAL" among them, becomes 500.
    return codes.value(status, 500);
}
