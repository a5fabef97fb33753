/*
 * Converts cash-drawer sessions, and the cash movements nested in them, to document maps and back.
 * A session stores its movements as a list of maps, and reading hands CashMovement::read to the
 * session's reader to rebuild them. Balances and variance are copied as they stand, with no check
 * that they agree with the movements.
 */
#include "models/cash_register_model.h"

#include "domain/records/document_writer.h"

QVariantMap CashMovement::toMap() const
{
    DocumentWriter w;
    // Adding, renaming or reformatting a key here changes which movements count as equal in the
    // array union.
    w.set("amount", amount).set("reason", reason).set("isInflow", isInflow).set("timestamp", timestamp);
    return w.map();
}

// Works on a reader supplied by the caller and leaves finish to others, so one function serves
// both the list inside a session and fromMap.
CashMovement CashMovement::read(DocumentReader& r)
{
    CashMovement m;
    m.amount = r.real("amount");
    m.reason = r.text("reason");
    // Amounts carry no sign, so the direction rests on this flag alone.
    m.isInflow = r.boolean("isInflow", true);
    m.timestamp = r.timestamp("timestamp");
    return m;
}

ReadResult<CashMovement> CashMovement::fromMap(const QVariantMap& map, const Clock& clock)
{
    return DocumentReader::readMap(map, &CashMovement::read, clock);
}

QVariantMap CashRegisterModel::toFirestore() const
{
    DocumentWriter w;
    w.set("staffId", staffId)
        .set("staffName", staffName)
        .set("openedAt", openedAt)
        .set("closedAt", closedAt)
        .set("openingBalance", openingBalance)
        .set("closingBalance", closingBalance)
        .set("expectedBalance", expectedBalance)
        .set("variance", variance)
        .set("movements", DocumentWriter::maps(movements))
        .set("closedByName", closedByName)
        .set("notes", notes);
    return w.map();
}

ReadResult<CashRegisterModel> CashRegisterModel::fromFirestore(const QString& id, const QVariantMap& data,
                                                               const Clock& clock)
{
    DocumentReader r(data, clock);
    CashRegisterModel c;
    c.id = id;
    c.staffId = r.text("staffId");
    c.staffName = r.text("staffName");
    c.openedAt = r.timestamp("openedAt");
    c.closedAt = r.optionalTimestamp("closedAt");
    c.openingBalance = r.real("openingBalance");
    c.closingBalance = r.real("closingBalance");
    c.expectedBalance = r.real("expectedBalance");
    c.variance = r.real("variance");
    c.movements = r.records("movements", &CashMovement::read);
    c.closedByName = r.optionalText("closedByName");
    c.notes = r.optionalText("notes");
    return r.finish(std::move(c));
}
