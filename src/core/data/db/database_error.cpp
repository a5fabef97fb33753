/*
 * Builds the error and turns a caught failure into the text shown for it.
 */
#include "core/data/db/database_error.h"

// m_what is made from m_message, which must stay declared before it.
DatabaseError::DatabaseError(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

QString shownErrorText(const std::exception_ptr& error)
{
    // Rethrowing recovers the error's type; a null pointer throws nothing and ends as "unknown
    // error".
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DatabaseError& e) {
        if (e.kind() == DatabaseError::Kind::State)
            return QStringLiteral("Bad state: ") + e.message();
        if (e.kind() == DatabaseError::Kind::Argument)
            return QStringLiteral("Invalid argument(s): ") + e.message();
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}
