/*
 * Converts party bookings and their menu lines to and from document maps and works out the status
 * a booking has in effect. Reading passes one DocumentReader over the fields, with the menu read
 * line by line through EventMenuItem::read, while the status takes its own strict path. Writing
 * stores the effective status, so a booking read without one gains one when it is next written.
 */
#include "models/event_model.h"

#include "domain/records/document_writer.h"

ReadResult<std::optional<EventStatus>> eventStatusFromStoredValue(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return std::optional<EventStatus>();
    if (stored.metaType() == QMetaType::fromType<QString>()) {
        const auto& names = EnumTraits<EventStatus>::names;
        // The index doubles as the enum value, so names must keep the order of the enumerators:
        // "completed" is found at 2 and EventStatus(2) is completed. The match is case-sensitive,
        // so "Confirmed" ends in the failure below.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (stored.toString() == QLatin1String(names[i]))
                return std::optional<EventStatus>(EventStatus(i));
        }
    }
    return ReadResult<std::optional<EventStatus>>::failure(QStringLiteral("Invalid event status: ") + stored.toString());
}

QVariantMap EventMenuItem::toMap() const
{
    DocumentWriter w;
    w.set("productId", productId).set("name", name).set("quantity", quantity);
    return w.map();
}

EventMenuItem EventMenuItem::read(DocumentReader& r)
{
    EventMenuItem item;
    item.productId = r.text("productId");
    item.name = r.text("name");
    item.quantity = r.integer("quantity", 1);
    return item;
}

ReadResult<EventMenuItem> EventMenuItem::fromMap(const QVariantMap& map)
{
    return DocumentReader::readMap(map, &EventMenuItem::read);
}

EventStatus EventModel::effectiveStatus() const
{
    // An empty optional equals neither value, so the dereference below only meets a set status. A
    // stored confirmed with advancePaid 0 passes on and becomes enquired.
    if (status == EventStatus::completed || status == EventStatus::cancelled)
        return *status;
    return advancePaid > 0 ? EventStatus::confirmed : EventStatus::enquired;
}

QVariantMap EventModel::toFirestore() const
{
    DocumentWriter w;
    w.set("eventName", eventName)
        .set("clientName", clientName)
        .set("clientPhone", clientPhone)
        .set("eventDate", eventDate)
        .set("guestCount", guestCount)
        .set("menu", DocumentWriter::maps(menu))
        .set("perPlatePrice", perPlatePrice)
        .set("totalAmount", totalAmount)
        .set("advancePaid", advancePaid)
        .set("status", enumName(effectiveStatus()))
        .set("specialInstructions", specialInstructions)
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<EventModel> EventModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    EventModel e;
    e.id = id;
    e.eventName = r.text("eventName");
    e.clientName = r.text("clientName");
    e.clientPhone = r.text("clientPhone");
    e.eventDate = r.timestamp("eventDate");
    e.guestCount = r.integer("guestCount", 0);
    e.menu = r.records("menu", &EventMenuItem::read);
    e.perPlatePrice = r.real("perPlatePrice");
    e.totalAmount = r.real("totalAmount");
    e.advancePaid = r.real("advancePaid");
    // Checked before the status so that an earlier bad field is the one reported; a bad status in
    // turn is reported before createdAt is read.
    if (!r.ok())
        return ReadResult<EventModel>::failure(r.error());
    const ReadResult<std::optional<EventStatus>> status = eventStatusFromStoredValue(data.value(QStringLiteral("status")));
    if (!status)
        return ReadResult<EventModel>::failure(status.error());
    e.status = *status;
    e.specialInstructions = r.optionalText("specialInstructions");
    e.createdAt = r.timestamp("createdAt");
    return r.finish(std::move(e));
}
