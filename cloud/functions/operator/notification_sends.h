#pragma once
#include "functions/function_registry.h"

#include <QJsonValue>
#include <QString>

// The operator's composed notifications: a global record and one copy per store account, in
// commits of at most 450, sent by the operator's verified address. Ids without a store account
// get no copy and are not counted. Refuses an empty or oversize title or message, or an unknown
// kind, with INVALID_ARGUMENT before anything is written.
namespace NotificationSends {

QCoro::Task<QJsonValue> toAccounts(FunctionCall call, FunctionAuthority& authority, QString sentBy);
QCoro::Task<QJsonValue> toAll(FunctionCall call, FunctionAuthority& authority, QString sentBy);

}
