#pragma once
#include <memory>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;
class ProductsService;

// What lowers the stock of what a sale sold: the products of the store active when the sale is
// made (the demo's during a demo). Their decrement for a sale rides the sale's own right (create
// on "/billing"), so a cashier's sale lowers stock without the right to edit products.
class SaleStock
{
public:
    SaleStock(const AppDatabase& database, const ActiveStoreManager& activeStore, const ModuleMutationGuard& guard,
              Clock& clock);

    // The writer of that store's products, made once for the lines of one sale; fails with the
    // products' own refusal without a store.
    std::shared_ptr<ProductsService> forSale() const;

private:
    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    Clock& m_clock;
};
