/*
 * Derives what is still owed on a stored credit bill from its field map: the credit given less the
 * amount collected. CreditCollectionRules uses the same two figures to limit a payment.
 */
#include "domain/loyalty/loyalty_credit_bill.h"

#include "domain/loyalty/reward_bill_rules.h"

#include <cmath>

namespace {

double realOf(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0;
}

}  // namespace

double LoyaltyCreditBill::creditOf(const QVariantMap& bill)
{
    const double credit = realOf(bill.value(QStringLiteral("creditAmount")));
    // A stored creditAmount of 0 or less also falls back to the total.
    return credit > 0 ? credit : realOf(bill.value(QStringLiteral("total")));
}

double LoyaltyCreditBill::collectedOf(const QVariantMap& bill, FieldTransform::Form form)
{
    // The demo database keeps its own sum, the credit ledger's is read where it has none.
    const QString own = creditCollectedField(form);
    const QString ledger = creditCollectedField(FieldTransform::Form::Cloud);
    // The test is for the key, not its value: an own sum of 0 or null still wins over the
    // ledger's.
    return realOf(bill.contains(own) ? bill.value(own) : bill.value(ledger));
}

std::optional<LoyaltyCreditBill> LoyaltyCreditBill::ofBill(const QString& id, const QVariantMap& bill, FieldTransform::Form form)
{
    const double remaining = creditOf(bill) - collectedOf(bill, form);
    if (remaining <= 0.001)
        return std::nullopt;
    // Rounding to two decimals removes subtraction residue: 500.25 less 300 is kept as 200.25.
    return LoyaltyCreditBill{id, bill.value(QStringLiteral("billNumber")).toLongLong(), std::round(remaining * 100) / 100};
}
