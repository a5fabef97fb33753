#include "features/products/services/sale_stock.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "features/products/services/products_service.h"

SaleStock::SaleStock(const AppDatabase& database, const ActiveStoreManager& activeStore,
                     const ModuleMutationGuard& guard, Clock& clock)
    : m_database(database), m_activeStore(activeStore), m_guard(guard), m_clock(clock)
{
}

QCoro::Task<> SaleStock::decrement(QString productId, qint64 quantity) const
{
    // The writer is made for the store of this sale: a switch of store later must not move it.
    ProductsService products(m_database, m_guard, m_clock, m_database.isDemo(), m_activeStore.storeId());
    co_await products.decrementStockForSale(std::move(productId), quantity);
}
