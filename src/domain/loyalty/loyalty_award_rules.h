#pragma once
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"
#include "domain/rules/store_writes.h"

#include <QString>
#include <QVariant>

// What every award of points does besides the points: it moves the customer's expiry, and a
// referred customer's first paid bill may pay their referrer's bonus.
namespace LoyaltyAwardRules {

// An award at `awardedAt` lapses `expiryDays` later; a programme without expiry keeps none.
QVariant expiryAfter(const LoyaltySettings& settings, const Timestamp& awardedAt);

// The ledger entry that marks a referred customer's bonus as paid: read before booking, so it is
// paid once.
QString referralMarkerPath(const QString& referredCustomerId);

// The referrer's bonus when this paid bill of `referred` is their first (no visit counted yet),
// reaches `referralMinimumSpend`, the programme is on with a bonus, and none was paid before:
// the referrer's points rise and the marker entry is written.
void addReferralBonus(StoreWrites& writes, const LoyaltySettings& settings, const LoyaltyCustomer& referred,
                      double spend, const QString& billId, bool paidBefore);

}  // namespace LoyaltyAwardRules
