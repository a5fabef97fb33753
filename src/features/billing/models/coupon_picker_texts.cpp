/*
 * Builds the badge and the detail line of one coupon row; a type other than percentage is written
 * as a rupee amount.
 */
#include "features/billing/models/coupon_picker_texts.h"

#include <cmath>

namespace CouponPickerTexts {

QString badge(const CouponModel& coupon)
{
    return coupon.type == CouponType::percentage ? QStringLiteral("%") : QStringLiteral("₹");
}

QString detail(const CouponModel& coupon)
{
    // Rounds to a whole number with halves away from zero, so a value of 12.5 reads "13"; only the
    // text is rounded.
    const QString value = QString::number(qint64(std::round(coupon.value)));
    const QString off = coupon.type == CouponType::percentage ? value + QStringLiteral("% off")
                                                              : QStringLiteral("₹") + value + QStringLiteral(" off");
    const QString limit = coupon.maxUses ? QString::number(*coupon.maxUses) : QStringLiteral("∞");
    return off + QStringLiteral(" • Used ") + QString::number(coupon.usedCount) + QStringLiteral("/") + limit;
}

}  // namespace CouponPickerTexts
