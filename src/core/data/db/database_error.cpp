#include "core/data/db/database_error.h"

DatabaseError::DatabaseError(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_what(m_message.toUtf8())
{
}
