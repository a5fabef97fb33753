#pragma once
#include "core/services/diagnostics/user_usage.h"
#include "domain/monitoring/monitoring_wire.h"

#include <QList>
#include <QVariantMap>

// The console's health, performance and usage figures over read documents of "app_health",
// "error_logs", "screen_performance", "network_metrics" and "user_usage". A document of the
// wrong shape fails the figure.
namespace DiagnosticFigures {

constexpr qint64 windowMicros = 24LL * 3600 * 1000000;
constexpr int healthReadLimit = 1000;
constexpr int performanceReadLimit = 2000;
constexpr int usageReadLimit = 200;

// "status", "uptimeHours", "recentErrorCount", "sessionsLast24h", "errorsLast24h",
// "avgStartupTimeMs", "platformDistribution", "errorRate".
QVariantMap health(const QList<MonitoringDocument>& starts, qint64 errorCount);
// "crashFreePercent", "totalUsers", "usersWithCrashes", "crashFreeUsers": the distinct users of
// the starts without a critical error.
QVariantMap crashFree(const QList<MonitoringDocument>& starts, const QList<MonitoringDocument>& crashes);
// "screens" (name to average whole milliseconds), "avgLoadTime", "totalMeasurements".
QVariantMap screens(const QList<MonitoringDocument>& measurements);
// "operations" (type to "avgLatency", "successRate", "count", in the order first met),
// "avgLatency", "successRate", "totalRequests".
QVariantMap network(const QList<MonitoringDocument>& calls);
// The usage records holding "estimatedCost", in their order.
QList<UserUsage> usage(const QList<MonitoringDocument>& records);
// The totals of the records and the records themselves under "users".
QVariantMap usageSummary(const QList<UserUsage>& users);

QVariantMap usageToMap(const UserUsage& usage);
// The summary as it came over the wire, its "users" read back into records.
QVariantMap usageSummaryFromWire(QVariantMap wire);

}
