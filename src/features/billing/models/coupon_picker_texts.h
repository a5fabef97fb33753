#pragma once
#include "domain/records/coupon_model.h"

#include <QString>

// The texts of one row of the till's coupon picker.
namespace CouponPickerTexts {

// "%" for a percentage coupon, "₹" for a flat one.
QString badge(const CouponModel& coupon);
// "10% off" or "₹50 off", then " • Used 3/100" ("∞" without a maximum).
QString detail(const CouponModel& coupon);

}  // namespace CouponPickerTexts
