/*
 * Gives an exception its display text and writes such texts to the error log under this feature's
 * route.
 */
#include "features/cleanliness/models/cleanliness_errors.h"

#include "core/async/unobserved.h"
#include "core/data/db/database_error.h"
#include "core/services/diagnostics/error_logging_service.h"

namespace CleanlinessErrors {

QString text(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DatabaseError& e) {
        // Other database errors leave this handler without a return and get their text from the
        // shared function below, as do all other exceptions.
        if (e.kind() == DatabaseError::Kind::Unsupported)
            return QStringLiteral("Unsupported operation: ") + e.message();
    } catch (...) {
    }
    return shownErrorText(error);
}

void log(ErrorLoggingService* errorLog, const std::exception_ptr& error, QVariantMap context)
{
    logText(errorLog, text(error), std::move(context));
}

void logText(ErrorLoggingService* errorLog, const QString& text, QVariantMap context)
{
    if (!errorLog)
        return;
    // Replaces a "route" the caller may have put in the context.
    context.insert(QStringLiteral("route"), QStringLiteral("/cleanliness"));
    // Started without waiting, so callers need not be coroutines.
    startUnobserved(errorLog->logError(text, context));
}

}  // namespace CleanlinessErrors
