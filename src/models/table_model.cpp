/*
 * Turns a dining table into a document map and back, and makes changed copies of it. On the way
 * in, one DocumentReader serves every field, and its finish call makes the ReadResult from the
 * filled record. The id lies outside the map: toFirestore leaves it out and fromFirestore takes it
 * as an argument.
 */
#include "models/table_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap TableModel::toFirestore() const
{
    DocumentWriter w;
    w.set("number", number)
        .set("label", label)
        .set("capacity", capacity)
        .set("floor", floor)
        .set("status", enumName(status))
        .set("currentOrderId", currentOrderId)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .setIfPresent("posX", posX)
        .setIfPresent("posY", posY)
        .setIfPresent("shape", shape)
        .setIfPresent("assignedServerId", assignedServerId)
        .setIfPresent("assignedServerName", assignedServerName);
    return w.map();
}

ReadResult<TableModel> TableModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    TableModel t;
    t.id = id;
    t.number = r.integer("number", 0);
    t.label = r.optionalText("label");
    // The fallbacks repeat the struct's own defaults (capacity 4, status available), so change the
    // two together.
    t.capacity = r.integer("capacity", 4);
    t.floor = r.integer("floor", 0);
    t.status = r.enumeration("status", TableStatus::available);
    t.currentOrderId = r.optionalText("currentOrderId");
    t.createdAt = r.timestamp("createdAt");
    t.updatedAt = r.optionalTimestamp("updatedAt");
    t.posX = r.optionalReal("posX");
    t.posY = r.optionalReal("posY");
    t.shape = r.optionalText("shape");
    t.assignedServerId = r.optionalText("assignedServerId");
    t.assignedServerName = r.optionalText("assignedServerName");
    return r.finish(std::move(t));
}

TableModel TableModel::copyWith(const Changes& changes, const Clock& clock) const
{
    // Starting from a full copy carries over what Changes has no field for, such as status,
    // currentOrderId and the assigned server.
    TableModel copy = *this;
    copy.capacity = changes.capacity.value_or(capacity);
    copy.floor = changes.floor.value_or(floor);
    // The member is itself optional and is assigned only when a value is given, so a table without
    // a label stays without one.
    if (changes.label)
        copy.label = changes.label;
    copy.number = changes.number.value_or(number);
    if (changes.posX)
        copy.posX = changes.posX;
    if (changes.posY)
        copy.posY = changes.posY;
    copy.updatedAt = clock.now();
    return copy;
}

QString TableModel::displayName() const
{
    return label ? *label : QStringLiteral("Table %1").arg(number);
}
