/*
 * Streams CouponService's active coupons, reading the demo generation and the store id only to
 * depend on them.
 */
#include "features/billing/providers/active_coupons_provider.h"

#include "features/billing/services/coupon_service.h"

SnapshotStream<QList<CouponModel>> ActiveCouponsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const CouponService>().activeCouponsStream();
}
