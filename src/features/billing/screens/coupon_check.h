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

    static QCoro::Task<CouponCheck> run(CouponService service, QString code, double amount);
};
