/*
 * Keeps the bare message apart from the prefixed text what() returns.
 */
#include "features/orders/services/order_errors.h"

OrderRefusal::OrderRefusal(const QString& message)
    : std::runtime_error((QStringLiteral("Exception: ") + message).toStdString()), m_message(message)
{
}
