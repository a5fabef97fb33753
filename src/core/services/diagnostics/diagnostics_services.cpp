#include "core/services/diagnostics/diagnostics_services.h"

DiagnosticsServices::DiagnosticsServices(const AppDatabase& database, const ActiveStoreManager& activeStore,
                                         const OfflineStorageService& settingsStore, ConnectivityService& connectivity,
                                         Clock& clock, const DeploymentSettings& deployment)
    : errorLog(database, settingsStore, connectivity, clock),
      errorHandler(errorLog, connectivity, clock),
      appHealth(database, clock),
      performance(),
      usage(database, clock, deployment),
      metrics(database, activeStore, errorLog)
{
}

void DiagnosticsServices::setIdentity(IdentityService* identity)
{
    errorLog.setIdentity(identity);
    appHealth.setIdentity(identity);
    usage.setIdentity(identity);
    metrics.setIdentity(identity);
}
