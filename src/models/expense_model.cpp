/*
 * Converts an expense to and from its document map, storing the category and payment method by
 * enum name. The id stays out of the map and is handed to fromFirestore beside it.
 */
#include "models/expense_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap ExpenseModel::toFirestore() const
{
    DocumentWriter w;
    w.set("amount", amount)
        .set("category", enumName(category))
        .set("description", description)
        .set("paymentMethod", enumName(paymentMethod))
        .set("createdAt", createdAt)
        .set("date", date);
    return w.map();
}

ReadResult<ExpenseModel> ExpenseModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    ExpenseModel e;
    e.id = id;
    e.amount = r.real("amount");
    e.category = r.enumeration("category", ExpenseCategory::other);
    e.description = r.optionalText("description");
    e.paymentMethod = r.enumeration("paymentMethod", PaymentMethod::cash);
    e.createdAt = r.timestamp("createdAt");
    // Read as text, unlike createdAt, and not derived from it here.
    e.date = r.text("date");
    return r.finish(std::move(e));
}
