/*
 * Fills a guest picker's row from a customer record, or makes the row that stands for no guest.
 */
#include "features/billing/models/guest_row.h"

#include "core/utils/formatters.h"

GuestRow GuestRow::of(const CustomerModel& customer)
{
    GuestRow row;
    row.id = customer.id;
    row.name = customer.name;
    row.phone = customer.phone;
    const QString name = customer.name.trimmed();
    // A name of spaces alone trims to nothing and gets "?"; the name and label fields keep the
    // untrimmed text.
    row.badge = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    row.label = customer.name + QStringLiteral(" \u2022 ") + customer.phone;
    row.balance = customer.balance;
    row.balanceText = Formatters::currency(customer.balance);
    if (customer.balance > 0)
        row.due = Formatters::wholeRupees(customer.balance);
    return row;
}

GuestRow GuestRow::noGuest()
{
    GuestRow row;
    row.label = QStringLiteral("No guest");
    return row;
}
