/*
 * Converts equipment records and their service history to document maps and back, and tells
 * whether a service is overdue. The history is nested in the equipment document as a list of maps,
 * rebuilt through ServiceRecord::read. The last and next service dates are fields of their own,
 * not derived from that history, so adding a service entry does not move them.
 */
#include "models/equipment_model.h"

#include "domain/records/document_writer.h"

QVariantMap ServiceRecord::toMap() const
{
    DocumentWriter w;
    w.set("date", date).set("description", description).set("cost", cost).set("vendorName", vendorName);
    return w.map();
}

// Takes a reader from its caller and returns the bare record; wrapping it in a ReadResult is left
// to fromMap or to the equipment read.
ServiceRecord ServiceRecord::read(DocumentReader& r)
{
    ServiceRecord s;
    s.date = r.timestamp("date");
    s.description = r.text("description");
    s.cost = r.real("cost");
    s.vendorName = r.optionalText("vendorName");
    return s;
}

ReadResult<ServiceRecord> ServiceRecord::fromMap(const QVariantMap& map, const Clock& clock)
{
    // The clock is passed on because a service record has a timestamp to read.
    return DocumentReader::readMap(map, &ServiceRecord::read, clock);
}

QVariantMap EquipmentModel::toFirestore() const
{
    DocumentWriter w;
    w.set("name", name)
        .set("brand", brand)
        .set("serialNumber", serialNumber)
        .set("purchaseDate", purchaseDate)
        .set("purchaseCost", purchaseCost)
        .set("warrantyUntil", warrantyUntil)
        .set("lastServiceDate", lastServiceDate)
        .set("nextServiceDue", nextServiceDue)
        .set("amcVendor", amcVendor)
        .set("amcPhone", amcPhone)
        .set("serviceHistory", DocumentWriter::maps(serviceHistory))
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<EquipmentModel> EquipmentModel::fromFirestore(const QString& id, const QVariantMap& data,
                                                         const Clock& clock)
{
    DocumentReader r(data, clock);
    EquipmentModel e;
    e.id = id;
    e.name = r.text("name");
    e.brand = r.optionalText("brand");
    e.serialNumber = r.optionalText("serialNumber");
    e.purchaseDate = r.optionalTimestamp("purchaseDate");
    // Stays optional so that an unknown cost is not taken for a cost of zero, unlike the cost of a
    // service.
    e.purchaseCost = r.optionalReal("purchaseCost");
    e.warrantyUntil = r.optionalTimestamp("warrantyUntil");
    e.lastServiceDate = r.optionalTimestamp("lastServiceDate");
    e.nextServiceDue = r.optionalTimestamp("nextServiceDue");
    e.amcVendor = r.optionalText("amcVendor");
    e.amcPhone = r.optionalText("amcPhone");
    e.serviceHistory = r.records("serviceHistory", &ServiceRecord::read);
    e.createdAt = r.timestamp("createdAt");
    return r.finish(std::move(e));
}

bool EquipmentModel::isServiceOverdue(const Clock& clock) const
{
    // Without a due date the answer is false, and the first test also guards the dereference. The
    // due moment itself is not yet overdue: for a due time of 10:00:00 the result turns true one
    // microsecond later.
    return nextServiceDue && clock.now() > *nextServiceDue;
}
