/*
 * Works out when awarded points lapse and adds a referral bonus to the writes a caller is
 * gathering. It keeps no state: the caller reads the document at referralMarkerPath() beforehand
 * and passes on whether it exists. Paying the bonus writes that same document, which blocks a
 * second one.
 */
#include "domain/loyalty/loyalty_award_rules.h"

namespace LoyaltyAwardRules {

QVariant expiryAfter(const LoyaltySettings& settings, const Timestamp& awardedAt)
{
    if (settings.expiryDays <= 0)
        return QVariant();
    // A day in microseconds does not fit 32 bits, hence the LL factors. With expiryDays 30 the
    // shift is 2,592,000,000,000 microseconds.
    constexpr qint64 microsPerDay = 86400LL * 1000000LL;
    return QVariant::fromValue(
        Timestamp::fromMicroseconds(awardedAt.microsecondsSinceEpoch() + settings.expiryDays * microsPerDay));
}

QString referralMarkerPath(const QString& referredCustomerId)
{
    // Keyed by the referred customer, so one referrer can earn a bonus for each person they bring,
    // but once per person.
    return QStringLiteral("loyaltyLedger/referral_") + referredCustomerId;
}

void addReferralBonus(StoreWrites& writes, const LoyaltySettings& settings, const LoyaltyCustomer& referred,
                      double spend, const QString& billId, bool paidBefore)
{
    // `referred` must be the record from before this bill's visit is added. A spend equal to the
    // minimum qualifies.
    if (paidBefore || !settings.enabled || settings.referralPoints <= 0 || !referred.referredBy
        || referred.referredBy->isEmpty() || *referred.referredBy == referred.id || referred.visits > 0
        || spend < settings.referralMinimumSpend)
        return;
    const QString& referrer = *referred.referredBy;
    // A merge: a referrer whose record went missing must not stop the sale.
    writes.merge(QStringLiteral("loyaltyCustomers/") + referrer,
                 {{QStringLiteral("points"), writes.increment(settings.referralPoints)},
                  {QStringLiteral("lastTransactionAt"), writes.serverTime()}});
    // customerId names the referrer, who receives the points; the customer whose bill triggered
    // them is in referredCustomerId.
    writes.set(referralMarkerPath(referred.id), {{QStringLiteral("customerId"), referrer},
                                                 {QStringLiteral("billId"), billId},
                                                 {QStringLiteral("kind"), QStringLiteral("earn")},
                                                 {QStringLiteral("points"), settings.referralPoints},
                                                 {QStringLiteral("earned"), settings.referralPoints},
                                                 {QStringLiteral("referralPoints"), settings.referralPoints},
                                                 {QStringLiteral("referredCustomerId"), referred.id},
                                                 {QStringLiteral("createdAt"), writes.serverTime()}});
}

}  // namespace LoyaltyAwardRules
