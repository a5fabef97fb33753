#pragma once
#include "core/providers/provider.h"
#include "domain/records/coupon_model.h"

#include <QList>

// The active coupons the till's pickers offer; made again on a demo's start, end or reset and
// on a store switch.
class ActiveCouponsProvider : public StreamProvider<QList<CouponModel>>
{
    SnapshotStream<QList<CouponModel>> build(ProviderRef ref) override;
};
