#pragma once
#include "core/providers/provider.h"
#include "domain/records/coupon_model.h"

#include <QList>

// Every coupon of the store, newest first, for the offers screen and order billing; made again
// on a demo's start, end or reset and on a store switch.
class AllCouponsProvider : public StreamProvider<QList<CouponModel>>
{
    SnapshotStream<QList<CouponModel>> build(ProviderRef ref) override;
};
