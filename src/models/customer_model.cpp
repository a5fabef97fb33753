/*
 * Converts ledger customers to document maps and back, and tells how long an account has been
 * quiet. The balance is stored and read as given, not added up from transactions. The overdue test
 * builds on the day count, which in turn depends on lastTransactionAt and the clock passed in.
 */
#include "models/customer_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

namespace {
// 24 x 60 x 60 x 1,000,000 microseconds; the value does not fit in 32 bits, hence the 64-bit
// literal.
constexpr qint64 kMicrosPerDay = Q_INT64_C(86400000000);
}

QVariantMap CustomerModel::toFirestore() const
{
    DocumentWriter w;
    w.set("name", name)
        .set("phone", phone)
        .set("address", address)
        .set("balance", balance)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("lastTransactionAt", lastTransactionAt);
    return w.map();
}

ReadResult<CustomerModel> CustomerModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    CustomerModel c;
    c.id = id;
    c.name = r.text("name");
    c.phone = r.text("phone");
    c.address = r.optionalText("address");
    c.balance = r.real("balance");
    c.createdAt = r.timestamp("createdAt");
    c.updatedAt = r.optionalTimestamp("updatedAt");
    c.lastTransactionAt = r.optionalTimestamp("lastTransactionAt");
    return r.finish(std::move(c));
}

std::optional<qint64> CustomerModel::daysSinceLastTransaction(const Clock& clock) const
{
    if (!lastTransactionAt)
        return std::nullopt;
    // Integer division truncates toward zero, as whole days do.
    return (clock.now().microsecondsSinceEpoch() - lastTransactionAt->microsecondsSinceEpoch()) / kMicrosPerDay;
}

bool CustomerModel::isOverdueAfter(const Clock& clock) const
{
    const std::optional<qint64> days = daysSinceLastTransaction(clock);
    // Strictly more than the limit: 30 days and 23 hours count as 30 and are not overdue, 31 full
    // days are. A customer without transactions is not overdue.
    return days && *days > overdueDays;
}
