/*
 * Turns customer and transaction records into flat rows of finished texts, so that the views only
 * bind and never format. Each row is built in one go by its of() function from the record and what
 * the caller passes in. The rows keep no link to the record, so a changed record or a later clock
 * needs a new row.
 */
#include "features/khata/screens/ledger_rows.h"

#include "core/utils/formatters.h"
#include "features/khata/screens/ledger_texts.h"

#include <QLocale>

CustomerRow CustomerRow::of(const CustomerModel& customer, bool unsent, const Clock& clock)
{
    CustomerRow row;
    row.id = customer.id;
    row.name = customer.name;
    row.initials = LedgerTexts::initials(customer.name);
    row.avatarIndex = LedgerTexts::avatarIndex(customer.name);
    row.phoneText = QStringLiteral("+91 ") + Formatters::phoneShort(customer.phone);
    // Strictly above zero: a balance of -300 does not owe, so its card reads "Advance ₹300" beside
    // "Settled".
    row.owes = customer.balance > 0;
    row.dueText = LedgerTexts::balanceText(customer.balance);
    row.lastText = row.owes ? QStringLiteral("Last: ") +
                                  LedgerTexts::lastActivity(customer.lastTransactionAt, clock.nowDateTime())
                            : QStringLiteral("Settled");
    // A settled customer is late with nothing, however long ago the last entry was.
    row.overdue = row.owes && customer.isOverdueAfter(clock);
    row.unsent = unsent;
    return row;
}

EntryRow EntryRow::of(const TransactionModel& entry, const QString& id)
{
    // Fixed to English, so the month and AM/PM don't change with the device's language.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    EntryRow row;
    row.id = id;
    row.purchase = entry.type == TransactionType::purchase;
    row.typeLabel = enumLabel(entry.type);
    const QString amount = Formatters::currency(entry.amount);
    // The sign comes from the type alone; whatever is not a purchase takes the minus.
    row.amountText = (row.purchase ? QStringLiteral("+") : QStringLiteral("-")) + amount;
    row.panelAmountText = (row.purchase ? QStringLiteral("+ ") : QStringLiteral("- ")) + amount;
    row.when = Formatters::dateTime(entry.createdAt);
    row.panelWhen = english.toString(entry.createdAt.toDateTime(), QStringLiteral("MMM dd, hh:mm AP"));
    row.panelTitle = row.purchase ? QStringLiteral("Purchase (Credit)") : QStringLiteral("Payment Received");
    row.panelNote = entry.note && !entry.note->isEmpty()
                        ? *entry.note
                        : (row.purchase ? QStringLiteral("Credit given") : QStringLiteral("cash"));
    return row;
}
