/*
 * Turns attendance records into document maps and back, and works out the time worked. toFirestore
 * and fromFirestore share their key names, so a key renamed in one must be renamed in the other.
 * The document id travels apart from the map: it is passed into the read and not written out.
 * Worked time goes from microseconds to whole minutes and then through formatMinutes to text.
 */
#include "models/attendance_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QString formatMinutes(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    const qint64 rest = ((minutes % 60) + 60) % 60;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

QVariantMap AttendanceModel::toFirestore() const
{
    DocumentWriter w;
    // Of the optional fields, clockOut alone goes through plain set; the others use setIfPresent
    // or the check further down.
    w.set("staffId", staffId)
        .set("staffName", staffName)
        .set("date", date)
        .set("clockIn", clockIn)
        .set("clockOut", clockOut)
        .set("status", enumName(status))
        .setIfPresent("clockInLat", clockInLat)
        .setIfPresent("clockInLng", clockInLng)
        .setIfPresent("clockInAddress", clockInAddress)
        .setIfPresent("clockInInside", clockInInside)
        .setIfPresent("clockOutLat", clockOutLat)
        .setIfPresent("clockOutLng", clockOutLng)
        .setIfPresent("clockOutAddress", clockOutAddress)
        .setIfPresent("clockOutInside", clockOutInside)
        .set("clockInSource", enumName(clockInSource));
    // An empty optional must not be dereferenced, and the enum has to become its name before it is
    // stored, so this field is checked by hand.
    if (clockOutSource)
        w.set("clockOutSource", enumName(*clockOutSource));
    w.setIfPresent("editedBy", editedBy)
        .setIfPresent("editedAt", editedAt)
        .setIfPresent("editNote", editNote);
    return w.map();
}

ReadResult<AttendanceModel> AttendanceModel::fromFirestore(const QString& id, const QVariantMap& data,
                                                           const Clock& clock)
{
    DocumentReader r(data, clock);
    AttendanceModel a;
    a.id = id;
    a.staffId = r.text("staffId");
    a.staffName = r.text("staffName");
    a.date = r.timestamp("date");
    a.clockIn = r.timestamp("clockIn");
    a.clockOut = r.optionalTimestamp("clockOut");
    // The value passed here matches the member's initial value, clockedIn, while EnumTraits names
    // absent as its fallback; the two are set separately.
    a.status = r.enumeration("status", AttendanceStatus::clockedIn);
    a.clockInLat = r.optionalReal("clockInLat");
    a.clockInLng = r.optionalReal("clockInLng");
    a.clockInAddress = r.optionalText("clockInAddress");
    a.clockInInside = r.optionalBoolean("clockInInside");
    a.clockOutLat = r.optionalReal("clockOutLat");
    a.clockOutLng = r.optionalReal("clockOutLng");
    a.clockOutAddress = r.optionalText("clockOutAddress");
    a.clockOutInside = r.optionalBoolean("clockOutInside");
    a.clockInSource = r.enumeration("clockInSource", ClockSource::staff);
    // Read as text first, so a record with no clock-out source keeps an empty optional instead of
    // being credited to staff.
    if (const std::optional<QString> source = r.optionalText("clockOutSource"))
        a.clockOutSource = enumFromString<ClockSource>(*source);
    a.editedBy = r.optionalText("editedBy");
    a.editedAt = r.optionalTimestamp("editedAt");
    a.editNote = r.optionalText("editNote");
    return r.finish(std::move(a));
}

qint64 AttendanceModel::workedDuration() const
{
    if (!clockOut)
        return 0;
    return clockOut->microsecondsSinceEpoch() - clockIn.microsecondsSinceEpoch();
}

QString AttendanceModel::workedDurationLabel() const
{
    // A minute is 60,000,000 microseconds and the division drops part minutes: 09:00:00 to
    // 17:30:59 is 30,659,000,000 microseconds, which gives 510 minutes and the label "08:30".
    return formatMinutes(workedDuration() / 60'000'000);
}
