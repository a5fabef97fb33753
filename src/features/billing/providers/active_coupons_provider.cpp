#include "features/billing/providers/active_coupons_provider.h"

#include "app/app_context.h"
#include "features/billing/billing_module.h"
#include "features/billing/services/coupon_service.h"

SnapshotStream<QList<CouponModel>> ActiveCouponsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.context().billing().coupons().activeCouponsStream();
}
