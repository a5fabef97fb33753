/*
 * Converts guest complaints to document maps and back. The category and status are stored by enum
 * name, not by number, so the order of the enumerators does not affect saved documents. Order,
 * guest and handling details are optional on both paths, while the description and creation time
 * are read as plain fields.
 */
#include "models/complaint_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap ComplaintModel::toFirestore() const
{
    DocumentWriter w;
    w.set("orderId", orderId)
        .set("customerName", customerName)
        .set("customerPhone", customerPhone)
        .set("category", enumName(category))
        .set("description", description)
        .set("status", enumName(status))
        .set("resolution", resolution)
        .set("assignedTo", assignedTo)
        .set("createdAt", createdAt)
        .set("resolvedAt", resolvedAt);
    return w.map();
}

ReadResult<ComplaintModel> ComplaintModel::fromFirestore(const QString& id, const QVariantMap& data,
                                                         const Clock& clock)
{
    DocumentReader r(data, clock);
    ComplaintModel c;
    c.id = id;
    c.orderId = r.optionalText("orderId");
    c.customerName = r.optionalText("customerName");
    c.customerPhone = r.optionalText("customerPhone");
    // The value passed is the catch-all category, the same as the member's initial value.
    c.category = r.enumeration("category", ComplaintCategory::other);
    c.description = r.text("description");
    c.status = r.enumeration("status", ComplaintStatus::open);
    c.resolution = r.optionalText("resolution");
    c.assignedTo = r.optionalText("assignedTo");
    c.createdAt = r.timestamp("createdAt");
    // Read on its own, with no check against the status, so a resolved complaint may still have no
    // resolution time.
    c.resolvedAt = r.optionalTimestamp("resolvedAt");
    return r.finish(std::move(c));
}
