/*
 * Decides what a payment against one credit bill writes, without touching the store itself. The
 * caller fetches the documents named by reads() and hands them to writes() in that order, which
 * checks the payment and gathers the changes. A payment that completes the bill also books the
 * points, the ledger entry and possibly a referral bonus. Errors are thrown before the StoreWrites
 * is returned, so a refused payment leaves nothing to apply.
 */
#include "domain/loyalty/credit_collection_rules.h"

#include "core/utils/clock.h"
#include "domain/loyalty/loyalty_award_rules.h"
#include "domain/loyalty/loyalty_credit_bill.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"
#include "domain/loyalty/reward_bill_rules.h"
#include "domain/records/transaction_model.h"
#include "domain/rules/rule_refusal.h"

#include <cmath>
#include <stdexcept>

QStringList CreditCollectionRules::reads() const
{
    // writes() picks these by position, 0 to 4, so a change of order must be made in both. The
    // last is the marker that tells whether this customer's referral bonus was paid.
    return {QStringLiteral("transactions/") + m_collection.collectionId,
            QStringLiteral("bills/") + m_collection.creditBillId,
            QStringLiteral("loyaltyCustomers/") + m_collection.customerId, LoyaltySettings::documentPath,
            LoyaltyAwardRules::referralMarkerPath(m_collection.customerId)};
}

StoreWrites CreditCollectionRules::writes(const QList<std::optional<QVariantMap>>& documents, const Clock& clock,
                                          FieldTransform::Form form) const
{
    StoreWrites writes(form);
    const QStringList paths = reads();
    // A list shorter than reads() counts as missing documents instead of running out of range.
    const auto documentAt = [&](qsizetype index) {
        return index < documents.size() ? documents.at(index) : std::optional<QVariantMap>();
    };
    const CreditCollection& collection = m_collection;
    // This must come before the checks below: after the first booking the bill's remaining amount
    // is lower, so a repeat of the same payment would be refused as too large.
    if (documentAt(0))
        return writes;   // recorded before: a retry books nothing more

    const std::optional<QVariantMap> bill = documentAt(1);
    if (!bill || bill->value(QStringLiteral("customerId")).toString() != collection.customerId
        || bill->value(QStringLiteral("paymentMethod")).toString() != QLatin1String("udhar"))
        throw RuleRefusal(notCustomersCreditBill);
    const QString collectedField = creditCollectedField(form);
    const double collected = LoyaltyCreditBill::collectedOf(*bill, form);
    const double total = bill->value(QStringLiteral("total")).toDouble();
    const double credit = LoyaltyCreditBill::creditOf(*bill);
    // With credit 500 and 300 collected, 200 is accepted and 200.01 refused; the 0.001 absorbs
    // rounding in the sums. NaN compares false with everything and would pass the other two tests,
    // hence isfinite().
    if (!std::isfinite(collection.amount) || collection.amount <= 0 || collection.amount > credit - collected + 0.001)
        throw std::invalid_argument(overRemaining.toStdString());

    LoyaltySettings settings;
    // Without a stored document the default settings stand. An unreadable one stops the booking,
    // even for a part payment that would earn nothing.
    if (const std::optional<QVariantMap> stored = documentAt(3)) {
        ReadResult<LoyaltySettings> read = LoyaltySettings::fromMap(*stored);
        if (!read)
            throw DatabaseError(DatabaseError::Kind::Internal, read.error());
        settings = read.take();
    }

    // The last rupee of a credit bill earns the points its sale did not.
    const std::optional<QVariantMap> loyalty = documentAt(2);
    // With credit 500 and 300 collected, a payment of 200 completes the bill, while 199 books only
    // the payment.
    if (collection.amount + collected >= credit - 0.001 && loyalty && settings.enabled) {
        ReadResult<LoyaltyCustomer> enrolled = LoyaltyCustomer::fromMap(collection.customerId, *loyalty);
        if (!enrolled)
            throw DatabaseError(DatabaseError::Kind::Internal, enrolled.error());
        // Points count on the bill's whole total, not only its credit part: a bill of 800 with 500
        // on credit earns on 800. The tier comes from the lifetime spend before this bill is
        // added.
        const qint64 earned = settings.pointsEarned(total, settings.multiplier(enrolled.value().lifetimeSpend));
        QVariantMap customerChange{{QStringLiteral("points"), writes.increment(earned)},
                                   {QStringLiteral("lifetimeSpend"), writes.increment(total)},
                                   {QStringLiteral("visits"), writes.increment(qint64(1))},
                                   {QStringLiteral("lastVisitAt"), writes.serverTime()},
                                   {QStringLiteral("lastTransactionAt"), writes.serverTime()}};
        // An award of 0 points leaves the expiry as it was.
        if (earned > 0)
            customerChange.insert(QStringLiteral("expiresAt"), LoyaltyAwardRules::expiryAfter(settings, clock.now()));
        writes.update(paths.at(2), customerChange);
        // The customer is passed as read, before this booking's visit is counted, so a first bill
        // still shows 0 visits.
        LoyaltyAwardRules::addReferralBonus(writes, settings, enrolled.value(), total, collection.creditBillId,
                                            documentAt(4).has_value());
        // The id is built from the bill, not the collection, because LoyaltyReversalRules finds
        // the entry by "collection_" and the bill id.
        writes.set(QStringLiteral("loyaltyLedger/collection_") + collection.creditBillId,
                   {{QStringLiteral("customerId"), collection.customerId},
                    {QStringLiteral("billId"), collection.creditBillId},
                    {QStringLiteral("kind"), QStringLiteral("earn")},
                    {QStringLiteral("points"), earned},
                    {QStringLiteral("earned"), earned},
                    {QStringLiteral("spend"), total},
                    {QStringLiteral("visit"), qint64(1)},
                    {QStringLiteral("createdAt"), writes.serverTime()}});
    }

    TransactionModel entry;
    entry.customerId = collection.customerId;
    entry.type = TransactionType::payment;
    entry.amount = collection.amount;
    entry.billId = collection.creditBillId;
    entry.note = collection.note;
    entry.paymentMode = collection.paymentMode;
    entry.createdAt = clock.now();
    writes.set(paths.at(0), entry.toFirestore());
    // An absolute sum based on the bill as read, so the bill must not change between the read and
    // this write.
    writes.update(paths.at(1), {{collectedField, collected + collection.amount}});
    writes.update(QStringLiteral("customers/") + collection.customerId,
                  {{QStringLiteral("balance"), writes.increment(-collection.amount)},
                   {QStringLiteral("lastTransactionAt"), writes.serverTime()}});
    return writes;
}
