/*
 * Converts a planned shift to a document map and back under the same keys. The id is not in the
 * map and comes in as an argument on reading, and the reader's finish call produces the result.
 */
#include "models/shift_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap ShiftModel::toFirestore() const
{
    DocumentWriter w;
    w.set("staffId", staffId)
        .set("staffName", staffName)
        .set("role", enumName(role))
        .set("shiftType", enumName(shiftType))
        .set("date", date)
        .set("startTime", startTime)
        .set("endTime", endTime)
        .set("notes", notes)
        .set("isSwapRequested", isSwapRequested)
        .set("swapWithStaffId", swapWithStaffId)
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<ShiftModel> ShiftModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    ShiftModel s;
    s.id = id;
    s.staffId = r.text("staffId");
    s.staffName = r.text("staffName");
    s.role = r.enumeration("role", StaffRole::waiter);
    // The fallbacks, waiter and custom, match the default member values in the header, so both
    // places have to change together.
    s.shiftType = r.enumeration("shiftType", ShiftType::custom);
    s.date = r.timestamp("date");
    // Start and end are read independently; their order is not checked here.
    s.startTime = r.timestamp("startTime");
    s.endTime = r.timestamp("endTime");
    s.notes = r.optionalText("notes");
    s.isSwapRequested = r.boolean("isSwapRequested", false);
    s.swapWithStaffId = r.optionalText("swapWithStaffId");
    s.createdAt = r.timestamp("createdAt");
    return r.finish(std::move(s));
}
