#pragma once
#include "core/modules/screen_descriptor.h"
#include "features/khata/services/khata_service.h"
#include "features/khata/services/loyalty_service.h"

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudFunctionHelper;
class DemoDataService;
class ModuleMutationGuard;
class OfflineStorageService;

// The credit ledger feature: the ledger and a customer's page. It owns the credit customers'
// service and the loyalty saves of bills with offers or points, built once from the core
// services it is given.
class KhataModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        DemoDataService& demoData;
        OfflineStorageService& storage;
        const ModuleMutationGuard& guard;
        const CloudFunctionHelper& functions;
        Clock& clock;
    };

    explicit KhataModule(CoreServices services);

    static QList<ScreenDescriptor> screens();

    // The saves of bills with offers or points and of collections against credit bills, and
    // their demo rules.
    const LoyaltyService& loyalty() const { return m_loyalty; }
    // The credit customers' adds and edits, and the payments they make.
    const KhataService& customers() const { return m_customers; }

private:
    LoyaltyService m_loyalty;
    KhataService m_customers;
};
