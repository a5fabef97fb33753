#pragma once
#include "domain/records/bill_model.h"
#include "domain/rules/store_writes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Clock;

// The booking of a bill that carries an offer or redeemed points, with any part of it given on
// credit: the bill, the offer's use, the customer's points, spend and visit and its ledger
// entry, or the credit and its purchase entry, all together or nothing. The same rules run in
// the demo database's transaction and in the local cloud's handler. A credit bill earns its
// points when its last rupee is collected (CreditCollectionRules).
class RewardBillRules
{
public:
    static inline const QString offerGone = QStringLiteral("Offer no longer exists.");
    static inline const QString offerNotUsable = QStringLiteral("Offer is expired or its minimum spend is not reached.");
    static inline const QString notEligible = QStringLiteral("This bill is not eligible for points redemption.");
    static inline const QString overLimit = QStringLiteral("Points exceed the redemption limit.");
    static inline const QString creditNeedsCustomer = QStringLiteral("Select a customer for a credit bill.");

    RewardBillRules(BillModel bill, double creditAmount);

    const BillModel& bill() const { return m_bill; }
    double creditAmount() const { return m_creditAmount; }

    // The documents the booking depends on, relative to the store's folder: the bill, the
    // programme's settings, then the customer's loyalty record, the offer and the credit
    // customer, each where the bill names it.
    QStringList reads() const;
    // What books the bill, given the documents at reads() in their order (none where missing);
    // no writes when the bill was saved before, so a repeat books nothing more. Throws
    // RuleRefusal when the stored state refuses the bill.
    StoreWrites writes(const QList<std::optional<QVariantMap>>& documents, const Clock& clock,
                       FieldTransform::Form form) const;

private:
    BillModel m_bill;
    double m_creditAmount;
};

// The bill key holding the rupees collected so far against a credit bill: the demo database
// keeps its own, the store of record the one the credit ledger raises too.
QString creditCollectedField(FieldTransform::Form form);
