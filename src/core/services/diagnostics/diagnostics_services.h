#pragma once
#include "core/services/diagnostics/app_health_service.h"
#include "core/services/diagnostics/error_handler.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/services/diagnostics/performance_service.h"
#include "core/services/diagnostics/user_metrics_service.h"
#include "core/services/diagnostics/user_usage_service.h"

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ConnectivityService;
class IdentityService;
class OfflineStorageService;
struct DeploymentSettings;

// The error log and its handler, and the health, performance, usage and activity records: the
// services the app reports on itself through. Built once by the composition root.
struct DiagnosticsServices
{
    DiagnosticsServices(const AppDatabase& database, const ActiveStoreManager& activeStore,
                        const OfflineStorageService& settingsStore, ConnectivityService& connectivity, Clock& clock,
                        const DeploymentSettings& deployment);

    // Who is signed in, for the user fields of every record; none: records carry no user.
    void setIdentity(IdentityService* identity);

    ErrorLoggingService errorLog;
    ErrorHandler errorHandler;
    AppHealthService appHealth;
    PerformanceService performance;
    UserUsageService usage;
    UserMetricsService metrics;
};
