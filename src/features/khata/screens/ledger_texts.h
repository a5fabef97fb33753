#pragma once
#include "core/data/db/timestamp.h"
#include "features/khata/providers/khata_stats.h"
#include "models/customer_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The ledger's texts made from its records: a customer's initials and avatar colour, how long
// ago its last entry was, the balance reminder a customer is sent, and the report.
namespace LedgerTexts {

// The avatar palette's size; entry 0 is the theme's primary colour.
inline constexpr int paletteSize = 6;

// The first letters of the first two words, upper case ("tea stall": TS; empty words between
// are skipped, so "Tea  Stall" gives TS too); one word: its first two characters; none: "?".
QString initials(const QString& name);
// The palette entry of a name: its first UTF-16 unit modulo the palette; 0 for no name.
int avatarIndex(const QString& name);
// "No activity", "Today", "Yesterday", "3 days ago", "1 week ago", "2 weeks ago", then the
// date as "MMM dd" from 30 whole days on.
QString lastActivity(const std::optional<Timestamp>& last, const QDateTime& now);
// What a customer's balance reads on its card, page and panel: the amount owed, "₹0", or for
// money paid ahead "Advance ₹300" (never a bare "₹0" that hides what the store holds).
QString balanceText(double balance);

// The UPI id with all but the first two characters before "@" as "*" when at least three
// stand there; otherwise as given.
QString maskedUpiId(const QString& upiId);

// What the reminder needs besides the customer: the payee, the shop's name and the hosted page.
struct ReminderSetup
{
    QString upiId;        // may be empty or invalid: the short form then
    QString shopName;     // empty: "Store"
    QString webAppHost;
};
// The balance reminder: with a valid UPI id its details and the hosted payment page, otherwise
// the short form.
QString reminder(const CustomerModel& customer, const ReminderSetup& setup);

// The report of the sorted list: the figures, then each customer who owes, in the list's order.
QString report(const QList<CustomerModel>& sorted, const KhataStats& stats, const QDateTime& now);

}  // namespace LedgerTexts
