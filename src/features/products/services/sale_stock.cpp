#include "features/products/services/sale_stock.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "features/products/services/products_service.h"

SaleStock::SaleStock(const AppDatabase& database, const ActiveStoreManager& activeStore,
                     const ModuleMutationGuard& guard, Clock& clock)
    : m_database(database), m_activeStore(activeStore), m_guard(guard), m_clock(clock)
{
}

std::shared_ptr<ProductsService> SaleStock::forSale() const
{
    // Made for the store of this sale: a switch of store later must not move its writes.
    return std::make_shared<ProductsService>(m_database, m_guard, m_clock, m_database.isDemo(), m_activeStore.storeId());
}
