/*
 * Streams all of CouponService's coupons; the two discarded reads tie the stream to demo and
 * store.
 */
#include "features/billing/providers/all_coupons_provider.h"

#include "features/billing/services/coupon_service.h"

SnapshotStream<QList<CouponModel>> AllCouponsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const CouponService>().allCouponsStream();
}
