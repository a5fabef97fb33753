#pragma once
#include <QCoroTask>
#include <QString>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// Lowers the stock of what a sale sold, in the store active when the sale is made (the demo's
// during a demo). It rides the sale's own right (create on "/billing"), so a cashier's sale
// lowers stock without the right to edit products.
class SaleStock
{
public:
    SaleStock(const AppDatabase& database, const ActiveStoreManager& activeStore, const ModuleMutationGuard& guard,
              Clock& clock);

    // One atomic increment by minus the quantity; the product is not read and stock may go
    // below zero. Fails with the products' own refusal without a store.
    QCoro::Task<> decrement(QString productId, qint64 quantity) const;

private:
    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    Clock& m_clock;
};
