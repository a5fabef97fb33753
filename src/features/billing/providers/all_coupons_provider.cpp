#include "features/billing/providers/all_coupons_provider.h"

#include "app/app_context.h"
#include "features/billing/services/coupon_service.h"

SnapshotStream<QList<CouponModel>> AllCouponsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    AppContext& context = ref.context();
    return CouponService(context.database(), context.activeStore(), context.clock()).allCouponsStream();
}
