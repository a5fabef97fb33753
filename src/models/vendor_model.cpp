/*
 * Writes a supplier to a document map and reads it back through one DocumentReader, with the id
 * passed beside the map.
 */
#include "models/vendor_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap VendorModel::toFirestore() const
{
    DocumentWriter w;
    // The balance goes in as the plain number this copy holds, not as an increment.
    w.set("name", name)
        .set("phone", phone)
        .set("email", email)
        .set("address", address)
        .set("gstNumber", gstNumber)
        .set("balance", balance)
        .set("supplyItems", supplyItems)
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<VendorModel> VendorModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    VendorModel v;
    v.id = id;
    v.name = r.text("name");
    v.phone = r.optionalText("phone");
    v.email = r.optionalText("email");
    v.address = r.optionalText("address");
    v.gstNumber = r.optionalText("gstNumber");
    v.balance = r.real("balance");
    v.supplyItems = r.textList("supplyItems");
    v.createdAt = r.timestamp("createdAt");
    // Has to follow the last read, or an error in a later field would not count.
    return r.finish(std::move(v));
}
