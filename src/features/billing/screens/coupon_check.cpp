#include "features/billing/screens/coupon_check.h"

#include "core/utils/error_text.h"

QCoro::Task<CouponCheck> CouponCheck::run(const CouponService& service, QString code, double amount)
{
    // g++ 12 destroys an awaited temporary twice inside a braced initialiser, so the awaited
    // value goes into a local first.
    CouponCheck check;
    try {
        std::optional<CouponModel> coupon = co_await service.validateCoupon(code, amount);
        check.coupon = std::move(coupon);
    } catch (...) {
        check.error = errorText(std::current_exception());
    }
    co_return check;
}
