#pragma once
#include "domain/monitoring/error_groups.h"

#include <QCoroTask>
#include <QVariantMap>

class CloudFunctionHelper;
class Clock;

// The console's error monitor, performance figures and usage costs, each a call of the local
// cloud's operator functions (the store refuses clients these collections). A failed read or
// write passes its failure on after its console line, so a page shows its error, never an
// all-clear; during a demo every call is refused before anything is sent.
class MonitoringService
{
public:
    MonitoringService(const CloudFunctionHelper& functions, const Clock& clock);

    QCoro::Task<QList<GroupedError>> getGroupedErrors() const;
    QCoro::Task<QList<DailyErrorCount>> getDailyErrorCounts() const;
    // "status", "uptimeHours", "recentErrorCount", ...
    QCoro::Task<QVariantMap> getHealthSummary() const;
    QCoro::Task<> markResolved(QString documentId) const;
    // Every unresolved entry of the group: by its hash when it has one, else by its ids. The
    // number resolved.
    QCoro::Task<int> resolveGroup(GroupedError group) const;
    QCoro::Task<int> deleteOldLogs() const;

    QCoro::Task<QVariantMap> getCrashFreeStats() const;
    QCoro::Task<QVariantMap> getScreenPerformanceSummary() const;
    // "operations" is a list of maps with "type", in the order the calls were met.
    QCoro::Task<QVariantMap> getNetworkHealthSummary() const;
    // "users" holds `UserUsage` values.
    QCoro::Task<QVariantMap> getUsageSummary() const;
    // The number of accounts given a zero record.
    QCoro::Task<int> seedUserUsage() const;

private:
    const CloudFunctionHelper& m_functions;
    const Clock& m_clock;
};
