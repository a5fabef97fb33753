#pragma once
#include "functions/function_registry.h"

#include <QJsonValue>

// The operators' side of support tickets, behind the console's gate: every store's tickets,
// one ticket with its conversation, and the replies and changes of one. Timestamps go out in
// milliseconds. A reply goes under the caller's token name, else address, else "Admin". An
// unknown ticket is NOT_FOUND; an oversize or blank reply, an unknown status or priority and a
// tag outside the categories are INVALID_ARGUMENT; a repeat with the same message id, or a
// status the ticket already has, writes nothing.
namespace TicketFunctions {

QCoro::Task<QJsonValue> allTickets(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> oneTicket(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> markRead(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> reply(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> setStatus(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> setPriority(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> changeTag(FunctionCall call, FunctionAuthority& authority);

}
