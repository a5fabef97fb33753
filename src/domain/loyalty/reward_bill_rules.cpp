/*
 * Checks a bill with rewards or credit against the stored state and gathers all the writes that
 * book it. reads() names the documents needed, and writes() looks them up by the same paths, so
 * both must build each path alike. In writes() the retry test comes first, then the offer, points
 * and credit checks, and only then the writes. A bill without credit changes the loyalty record of
 * an enrolled customer, while a credit bill changes the customer's balance instead.
 */
#include "domain/loyalty/reward_bill_rules.h"
#include "domain/loyalty/loyalty_award_rules.h"

#include "core/utils/clock.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"
#include "domain/records/coupon_model.h"
#include "domain/records/sale_lines.h"
#include "domain/records/transaction_model.h"
#include "domain/rules/rule_refusal.h"

#include <cmath>

namespace {

QString loyaltyPathOf(const QString& customerId)
{
    return QStringLiteral("loyaltyCustomers/") + customerId;
}

// What the sold lines come to before any offer or points. With GST on, the bill's subtotal is
// the taxable amount after the discounts, so the offer minimum and the points limit read the
// lines instead.
double amountBeforeOffers(const BillModel& bill)
{
    return linesSubtotal(bill.items);
}

// A stored document the rules cannot read stops the booking: nothing is written over it.
[[noreturn]] void unreadable(const QString& error)
{
    throw DatabaseError(DatabaseError::Kind::Internal, error);
}

}  // namespace

QString creditCollectedField(FieldTransform::Form form)
{
    return form == FieldTransform::Form::Demo ? QStringLiteral("demoCreditCollected")
                                              : QStringLiteral("loyaltyCreditCollected");
}

RewardBillRules::RewardBillRules(BillModel bill, double creditAmount)
    : m_bill(std::move(bill)), m_creditAmount(creditAmount)
{
}

QStringList RewardBillRules::reads() const
{
    // The bill has to stay first: writes() uses paths.first() both to spot a retry and to save the
    // bill.
    QStringList paths{QStringLiteral("bills/") + m_bill.id, LoyaltySettings::documentPath};
    const QString customerId = m_bill.customerId.value_or(QString());
    // Without an id the paths would end in a slash and name no document.
    if (!customerId.isEmpty()) {
        paths.append(loyaltyPathOf(customerId));
        paths.append(LoyaltyAwardRules::referralMarkerPath(customerId));
    }
    if (m_bill.couponId && !m_bill.couponId->isEmpty())
        paths.append(QStringLiteral("coupons/") + *m_bill.couponId);
    // Credit without a customer adds no path here; writes() refuses such a bill.
    if (m_creditAmount > 0 && !customerId.isEmpty())
        paths.append(QStringLiteral("customers/") + customerId);
    return paths;
}

StoreWrites RewardBillRules::writes(const QList<std::optional<QVariantMap>>& documents, const Clock& clock,
                                    FieldTransform::Form form) const
{
    StoreWrites writes(form);
    const QStringList paths = reads();
    // Looks up by path because positions shift: the offer is at index 2 for a bill without a
    // customer and at 4 with one. The static empty value gives the returned reference something
    // lasting to point at when a path was not read.
    const auto documentAt = [&](const QString& path) -> const std::optional<QVariantMap>& {
        static const std::optional<QVariantMap> none;
        const qsizetype index = paths.indexOf(path);
        return index >= 0 && index < documents.size() ? documents.at(index) : none;
    };
    const BillModel& bill = m_bill;
    // This comes before every rule, since the first booking may itself have spent the points or
    // the last use of the offer that a retry would be judged on.
    if (documentAt(paths.first()))
        return writes;   // saved before: a retry books nothing more

    // Left at the defaults when no document is stored, so points can then be neither earned nor
    // redeemed.
    LoyaltySettings settings;
    if (const std::optional<QVariantMap>& stored = documentAt(LoyaltySettings::documentPath)) {
        ReadResult<LoyaltySettings> read = LoyaltySettings::fromMap(*stored);
        if (!read)
            unreadable(read.error());
        settings = read.take();
    }

    const QString customerId = bill.customerId.value_or(QString());
    // Stays empty for a bill without a customer and for a customer without a loyalty record;
    // neither redeems nor earns points.
    std::optional<LoyaltyCustomer> enrolled;
    const QString loyaltyPath = loyaltyPathOf(customerId);
    if (!customerId.isEmpty()) {
        if (const std::optional<QVariantMap>& stored = documentAt(loyaltyPath)) {
            ReadResult<LoyaltyCustomer> read = LoyaltyCustomer::fromMap(customerId, *stored);
            if (!read)
                unreadable(read.error());
            enrolled = read.take();
        }
    }

    const bool hasOffer = bill.couponId && !bill.couponId->isEmpty();
    const QString couponPath = QStringLiteral("coupons/") + bill.couponId.value_or(QString());
    if (hasOffer) {
        const std::optional<QVariantMap>& stored = documentAt(couponPath);
        if (!stored)
            throw RuleRefusal(offerGone);
        ReadResult<CouponModel> coupon = CouponModel::fromFirestore(*bill.couponId, *stored, clock);
        // Reaching the minimum exactly is enough: with a minimum of 500, lines of 500 pass and
        // 499.99 is refused.
        if (!coupon || !coupon.value().isValid(clock)
            || (coupon.value().minOrderAmount && amountBeforeOffers(bill) < *coupon.value().minOrderAmount))
            throw RuleRefusal(offerNotUsable);
    }

    if (bill.loyaltyPoints > 0) {
        // Both bounds are inclusive: with a minimum of 50 and 80 points available, 50 and 80 pass
        // while 49 and 81 are refused. Points never go with credit, and go with an offer only
        // where stacking is allowed.
        if (!settings.enabled || !enrolled || bill.loyaltyPoints < settings.minimumRedeemPoints
            || bill.loyaltyPoints > enrolled->availablePointsAt(clock.now()) || m_creditAmount > 0
            || (hasOffer && !settings.allowStacking))
            throw RuleRefusal(notEligible);
        const double value = settings.valueOf(bill.loyaltyPoints);
        // The discount on the bill must match the value worked out here, and that value must fit
        // the limit. At 20 percent, lines of 500 allow 100, so 100 points worth 1 each pass and
        // 101 do not. The small margins absorb floating-point error.
        if (std::abs(value - bill.loyaltyDiscount) > 0.01
            || value > amountBeforeOffers(bill) * settings.maximumRedeemPercent / 100 + 0.001)
            throw RuleRefusal(overLimit);
    }
    const QString ledgerCustomerPath = QStringLiteral("customers/") + customerId;
    if (m_creditAmount > 0 && (customerId.isEmpty() || !documentAt(ledgerCustomerPath)))
        throw RuleRefusal(creditNeedsCustomer);

    // Read from the spend before this bill, so a bill that lifts the customer into a higher tier
    // still earns at the old multiplier.
    const double multiplier = enrolled ? settings.multiplier(enrolled->lifetimeSpend) : 1;
    const qint64 earned =
        settings.enabled && enrolled && m_creditAmount == 0 ? settings.pointsEarned(bill.total, multiplier) : 0;

    QVariantMap billData = bill.toFirestore();
    billData.insert(QStringLiteral("creditAmount"), m_creditAmount);
    billData.insert(creditCollectedField(form), 0.0);
    writes.set(paths.first(), billData);
    // An increment raises the stored count, where a plain value would overwrite it.
    if (hasOffer)
        writes.update(couponPath, {{QStringLiteral("usedCount"), writes.increment(qint64(1))}});
    // Needs enrolment but not an enabled programme: with the programme off, spend and visit still
    // count and the change in points is 0.
    if (enrolled && m_creditAmount == 0) {
        // One net figure covers both directions: 5 points earned and 60 redeemed give -55.
        const qint64 change = earned - bill.loyaltyPoints;
        QVariantMap customerChange{{QStringLiteral("points"), writes.increment(change)},
                                   {QStringLiteral("lifetimeSpend"), writes.increment(bill.total)},
                                   {QStringLiteral("visits"), writes.increment(qint64(1))},
                                   {QStringLiteral("lastVisitAt"), writes.serverTime()},
                                   {QStringLiteral("lastTransactionAt"), writes.serverTime()}};
        // Only earning moves the expiry date; a bill that merely redeems points leaves it as it
        // was.
        if (earned > 0)
            customerChange.insert(QStringLiteral("expiresAt"), LoyaltyAwardRules::expiryAfter(settings, clock.now()));
        writes.update(loyaltyPath, customerChange);
        LoyaltyAwardRules::addReferralBonus(writes, settings, *enrolled, bill.total, bill.id,
                                            documentAt(LoyaltyAwardRules::referralMarkerPath(customerId)).has_value());
        // The key comes from the bill id, so a bill has one reward entry.
        writes.set(QStringLiteral("loyaltyLedger/reward_") + bill.id,
                   {{QStringLiteral("customerId"), customerId},
                    {QStringLiteral("billId"), bill.id},
                    {QStringLiteral("kind"), QStringLiteral("bill")},
                    {QStringLiteral("points"), change},
                    {QStringLiteral("earned"), earned},
                    {QStringLiteral("amount"), bill.loyaltyDiscount},
                    {QStringLiteral("spend"), bill.total},
                    {QStringLiteral("visit"), qint64(1)},
                    {QStringLiteral("createdAt"), writes.serverTime()}});
    }
    if (m_creditAmount > 0) {
        writes.update(ledgerCustomerPath, {{QStringLiteral("balance"), writes.increment(m_creditAmount)},
                                           {QStringLiteral("lastTransactionAt"), writes.serverTime()}});
        TransactionModel entry;
        entry.customerId = customerId;
        entry.type = TransactionType::purchase;
        entry.amount = m_creditAmount;
        entry.billId = bill.id;
        // The entry carries the bill's own time, while the customer's lastTransactionAt takes the
        // server's.
        entry.createdAt = bill.createdAt;
        writes.set(QStringLiteral("transactions/credit_") + bill.id, entry.toFirestore());
    }
    return writes;
}
