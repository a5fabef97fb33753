#pragma once
#include "core/modules/screen_descriptor.h"
#include "core/providers/provider_scope.h"
#include "features/orders/providers/order_providers.h"
#include "features/orders/services/order_service.h"

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ErrorLoggingService;
class ModuleMutationGuard;
class TableService;

// The orders feature: order taking and the orders list. It owns the order service, built once
// from the core services it is given, and keeps the orders list's type filter for the run.
class OrdersModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        TableService& tables;
        ErrorLoggingService& errorLog;
        Clock& clock;
        ProviderScope& providers;
    };

    explicit OrdersModule(CoreServices services);

    static QList<ScreenDescriptor> screens();

    OrderService& orders() { return m_orders; }

private:
    OrderService m_orders;
    ProviderHandle<OrderTypeFilterProvider> m_typeFilter;
};
