#pragma once
#include "functions/function_registry.h"

class Clock;
class OperatorList;
class RemoteStore;

// The console's error monitor, performance figures and usage costs: the queries run on the store
// of record, the figures are the domain's. The operator gate stands before each of them.
namespace MonitoringFunctions {

// The error page's three reads on the store alone, as the handlers below answer them.
QCoro::Task<QJsonValue> readGroups(RemoteStore& store, const Clock& clock);
QCoro::Task<QJsonValue> readDays(RemoteStore& store, const Clock& clock);
QCoro::Task<QJsonValue> readHealth(RemoteStore& store, const Clock& clock);

QCoro::Task<QJsonValue> groupedErrors(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> dailyErrorCounts(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> healthSummary(FunctionCall call, FunctionAuthority& authority);
// One entry by its id: INVALID_ARGUMENT without one, NOT_FOUND when it is gone.
QCoro::Task<QJsonValue> resolveOne(FunctionCall call, FunctionAuthority& authority);
// By the hash (the unresolved entries, 400 at most), else by the group's ids in one commit.
QCoro::Task<QJsonValue> resolveGroup(FunctionCall call, FunctionAuthority& authority);
// Entries more than 30 days old, in pages of 450; the number deleted.
QCoro::Task<QJsonValue> deleteOldLogs(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> crashFreeStats(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> screenPerformance(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> networkHealth(FunctionCall call, FunctionAuthority& authority);
QCoro::Task<QJsonValue> usageSummary(FunctionCall call, FunctionAuthority& authority);
// A zero usage record for each store account without one; the number made.
QCoro::Task<QJsonValue> seedUserUsage(FunctionCall call, FunctionAuthority& authority, const OperatorList& operators);

}
