#pragma once
#include "features/billing/services/coupon_service.h"

#include <QCoroTask>
#include <optional>

// A coupon check that never throws, for view-models that take its result through
// QCoro::connect: the valid coupon, none, or the error's text.
struct CouponCheck
{
    std::optional<CouponModel> coupon;
    std::optional<QString> error;

    // `service` outlives the check: it is the billing module's.
    static QCoro::Task<CouponCheck> run(const CouponService& service, QString code, double amount);
};
