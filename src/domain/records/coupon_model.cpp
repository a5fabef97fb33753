/*
 * Stores and reads coupons, decides whether one applies at a given moment and works out what it
 * takes off. Reading goes through a DocumentReader, which holds the first type error until finish
 * turns the record into a failure. isValid and calculateDiscount are separate steps: the first
 * looks at state and time, the second at the bill amount. maxUsesPerCustomer is carried along but
 * plays no part in isValid, which knows no customer.
 */
#include "domain/records/coupon_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kIndiaOffsetSeconds = 19800;   // UTC+05:30
constexpr qint64 kSecondsPerDay = 86400;
}

QVariantMap CouponModel::toFirestore() const
{
    DocumentWriter w;
    // The id is not among the keys; fromFirestore gets it as an argument.
    w.set("code", code)
        .set("type", enumName(type))
        .set("value", value)
        .set("minOrderAmount", minOrderAmount)
        .set("maxDiscount", maxDiscount)
        .set("validFrom", validFrom)
        .set("validUntil", validUntil)
        .set("maxUses", maxUses)
        .set("maxUsesPerCustomer", maxUsesPerCustomer)
        .set("usedCount", usedCount)
        .set("isActive", isActive)
        .set("isHappyHour", isHappyHour)
        .set("happyHourStart", happyHourStart)
        .set("happyHourEnd", happyHourEnd)
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<CouponModel> CouponModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    CouponModel c;
    c.id = id;
    c.code = r.text("code");
    c.type = r.enumeration("type", CouponType::percentage);
    c.value = r.real("value");
    c.minOrderAmount = r.optionalReal("minOrderAmount");
    c.maxDiscount = r.optionalReal("maxDiscount");
    c.validFrom = r.optionalTimestamp("validFrom");
    c.validUntil = r.optionalTimestamp("validUntil");
    c.maxUses = r.optionalInteger("maxUses");
    c.maxUsesPerCustomer = r.optionalInteger("maxUsesPerCustomer");
    c.usedCount = r.integer("usedCount", 0);
    c.isActive = r.boolean("isActive", true);
    c.isHappyHour = r.boolean("isHappyHour", false);
    c.happyHourStart = r.optionalInteger("happyHourStart");
    c.happyHourEnd = r.optionalInteger("happyHourEnd");
    c.createdAt = r.timestamp("createdAt");
    return r.finish(std::move(c));
}

bool CouponModel::isHappyHourActiveAt(const Timestamp& moment) const
{
    if (!isHappyHour || !happyHourStart || !happyHourEnd)
        return false;
    const qint64 indiaSeconds = moment.seconds() + kIndiaOffsetSeconds;
    // In C++ the remainder of a negative number is negative, so a day is added and the remainder
    // taken again. An India time of -3600 becomes 82800, which is hour 23.
    const qint64 secondOfDay = ((indiaSeconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    const qint64 hour = secondOfDay / 3600;
    const qint64 start = *happyHourStart;
    const qint64 end = *happyHourEnd;
    if (start < end)
        return start <= hour && hour < end;
    // For 22 to 2, hour 23 passes the first test and hour 1 the second; hour 2 is already outside.
    if (start > end)
        return hour >= start || hour < end;
    return false;
}

bool CouponModel::isValid(const Clock& clock) const
{
    // Taken once, so the date limits and the happy hour judge the same instant.
    const Timestamp now = clock.now();
    if (!isActive)
        return false;
    if (maxUses && usedCount >= *maxUses)
        return false;
    if (validFrom && now < *validFrom)
        return false;
    if (validUntil && now > *validUntil)
        return false;
    if (isHappyHour && !isHappyHourActiveAt(now))
        return false;
    return true;
}

double CouponModel::calculateDiscount(double amount) const
{
    if (minOrderAmount && amount < *minOrderAmount)
        return 0;
    double discount = value;
    if (type == CouponType::percentage) {
        // The cap applies to percentages only: 10 percent of 1999 is 199.9, which a maxDiscount of
        // 150 cuts to 150.
        discount = value * amount / 100;
        if (maxDiscount && discount > *maxDiscount)
            discount = *maxDiscount;
    }
    // A flat 100 on a bill of 60 gives 60, and a negative result becomes 0.
    discount = std::max(0.0, std::min(discount, amount));
    // Halves away from zero, to the paisa.
    return std::round(discount * 100) / 100;
}
