/*
 * Maps a ledger entry to its stored map and back under the same seven keys, so a key changed on
 * one side must change on the other.
 */
#include "domain/records/transaction_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap TransactionModel::toFirestore() const
{
    DocumentWriter w;
    // Plain set rather than setIfPresent: an absent billId, note or paymentMode is written as an
    // explicit null, and the map has all seven keys whatever the entry holds.
    w.set("customerId", customerId)
        .set("type", enumName(type))
        .set("amount", amount)
        .set("billId", billId)
        .set("note", note)
        .set("paymentMode", paymentMode)
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<TransactionModel> TransactionModel::fromFirestore(const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    TransactionModel t;
    t.customerId = r.text("customerId");
    t.type = r.enumeration("type", TransactionType::purchase);
    t.amount = r.real("amount");
    t.billId = r.optionalText("billId");
    t.note = r.optionalText("note");
    t.paymentMode = r.optionalText("paymentMode");
    t.createdAt = r.timestamp("createdAt");
    return r.finish(std::move(t));
}
