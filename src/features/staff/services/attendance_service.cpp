/*
 * Writes staff clock-ins, clock-outs and corrections as documents under the active store's
 * "attendance", and turns them back into models for live lists. The three writing methods ask the
 * mutation guard first, and the clock events also settle the position through locate() before they
 * write, so a refusal at either point leaves the stored records untouched. A clock-in, and a
 * clock-out without a record id, look up the person's open record through openRecordOfToday(). The
 * service's own refusals are thrown as AttendanceRefusal, which callers can tell apart from other
 * errors. It holds only references to its collaborators, so these must outlive it and any
 * coroutine still running.
 */
#include "features/staff/services/attendance_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/snapshot_records.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"
#include "core/utils/identifiers.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/settings/services/attendance_settings_service.h"
#include "features/staff/models/attendance_formats.h"
#include "features/staff/services/attendance_refusal.h"
#include "features/staff/services/location_service.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString staffRoute = QStringLiteral("/staff");

// The noun form, used where a refusal asks for a location fix; locate() builds the verb form
// ("clock in") separately for its distance messages.
QString eventName(bool clockIn)
{
    return clockIn ? QStringLiteral("clock-in") : QStringLiteral("clock-out");
}

// Shared by the one-off lookup and the streams, which differ in `unreadable`: the lookup asks for
// failure, the streams for skipping. A document without data is parsed as an empty map.
QList<AttendanceModel> attendanceIn(const QuerySnapshot& snapshot, const Clock& clock, UnreadableDocument unreadable)
{
    return recordsOf<AttendanceModel>(
        snapshot,
        [&clock](const DocumentSnapshot& document) {
            return AttendanceModel::fromFirestore(document.id(), document.data().value_or(QVariantMap()), clock);
        },
        unreadable);
}

}  // namespace

AttendanceService::AttendanceService(Services services) : m_services(services) {}

// Built on each call from the store active at that moment. The stream methods are no coroutines,
// so there the exception for an empty base path reaches the caller at once, not through the
// stream.
QString AttendanceService::attendancePath() const
{
    const QString base = m_services.activeStore.basePath();
    if (base.isEmpty())
        throw std::runtime_error("No authenticated user");
    return base + QStringLiteral("/attendance");
}

QCoro::Task<> AttendanceService::requireAttendanceCreate(ClockSource source) const
{
    // For a source other than staff only create on "/staff" will do; a right on "/my-attendance"
    // is not considered.
    if (source != ClockSource::staff) {
        co_await m_services.guard.requireAction(staffRoute, PermissionAction::create);
        co_return;
    }
    // As the store of record judges it: a clock-in is a create, its clock-out rides on it.
    const QList<ModuleActionRequirement> anyOf{{QStringLiteral("/my-attendance"), PermissionAction::create},
                                               {staffRoute, PermissionAction::create}};
    co_await m_services.guard.requireAnyAction(anyOf);
}

// Settles where a clock event happens, and refuses it when the geofence is not met. The position
// comes back empty in a demo, and also when there is no store and no capture was asked for. An
// active fence overrides `captureLocation`: the fix is then taken even if the caller passed false.
QCoro::Task<AttendanceService::Position> AttendanceService::locate(Event event, bool captureLocation) const
{
    Position position;
    if (m_services.database.isDemo())
        co_return position;
    const std::optional<QString> storeId = m_services.activeStore.storeId();
    if (!storeId && !captureLocation)
        co_return position;
    std::optional<AttendanceSettingsModel> settings;
    if (storeId) {
        const QString store = *storeId;
        settings = co_await m_services.settings.fetch(store);
    }
    // The fence applies only when the settings exist, the switch is on and both store coordinates
    // are set. If one of these is missing, the event is treated as unfenced.
    const bool fenced = settings && settings->requireGeoFence && settings->storeLatitude && settings->storeLongitude;
    if (!fenced) {
        // Without a fence the fix is optional: a capture that yields nothing still lets the event
        // go on, just without coordinates.
        if (captureLocation)
            position.fix = co_await m_services.location.captureLocation();
        co_return position;
    }
    const bool in = event == Event::clockIn;
    position.fix = co_await m_services.location.captureLocation();
    if (!position.fix)
        throw AttendanceRefusal(QStringLiteral("GPS location is required for %1. Please enable location services and try again.")
                                    .arg(eventName(in)));
    const double distance = LocationService::distanceMeters(position.fix->latitude, position.fix->longitude,
                                                            *settings->storeLatitude, *settings->storeLongitude);
    const QString radius = QString::number(settings->geoFenceRadius);
    const QString action = in ? QStringLiteral("clock in") : QStringLiteral("clock out");
    // A distance that cannot be measured is no proof of being there.
    if (std::isnan(distance))
        throw AttendanceRefusal(QStringLiteral("Your distance from the store could not be measured. Must be within ")
                                + radius + QStringLiteral("m to ") + action + QLatin1Char('.'));
    // The unrounded distance is compared and the edge counts as inside: with a radius of 100,
    // 100.0 passes and 130.6 is refused with "You are 131m away". Only the message rounds.
    if (distance > double(settings->geoFenceRadius))
        throw AttendanceRefusal(QStringLiteral("You are ") + QString::number(qint64(std::llround(distance)))
                                + QStringLiteral("m away from the store. Must be within ") + radius + QStringLiteral("m to ")
                                + action + QLatin1Char('.'));
    // Reached only once the radius check has passed; the unfenced path above returns without
    // setting this.
    position.fix->inside = true;
    co_return position;
}

// Finds a record with status "clockedIn" whose "date" is today's midnight or later. Because
// clockIn() stores the start of the day as "date", a record begun at 09:15 today matches through
// the "or equal". One left open yesterday does not, so it neither blocks a new clock-in nor gets
// closed by a clock-out without an id.
QCoro::Task<std::optional<AttendanceModel>> AttendanceService::openRecordOfToday(QString staffId) const
{
    const Timestamp midnight = Timestamp::fromDateTime(AttendanceFormats::startOfDay(m_services.clock.nowDateTime()));
    const Query query = m_services.database.database()
                            .collection(attendancePath())
                            .where(FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, staffId)
                            .where(FieldPath(QStringLiteral("status")), FilterOperator::IsEqualTo, QStringLiteral("clockedIn"))
                            .where(FieldPath(QStringLiteral("date")), FilterOperator::IsGreaterThanOrEqualTo,
                                   QVariant::fromValue(midnight))
                            .limit(1);
    const QuerySnapshot snapshot = co_await query.get();
    std::optional<AttendanceModel> open;
    // Fail and not Skip: a skipped open record would look like none at all, and clockIn() would
    // then start a second one.
    const QList<AttendanceModel> records = attendanceIn(snapshot, m_services.database.clock(), UnreadableDocument::Fail);
    if (!records.isEmpty())
        open = records.first();
    co_return open;
}

QCoro::Task<AttendanceModel> AttendanceService::clockIn(QString staffId, QString staffName, bool captureLocation,
                                                        ClockSource source) const
{
    co_await requireAttendanceCreate(source);
    // Taken before the lookup and the location fix, so waiting for either does not move the
    // recorded clock-in time.
    const Timestamp now = m_services.clock.now();
    const QString id = generateSafeId(QStringLiteral("att"), m_services.clock);
    // Looked up before locate(), so a person who is already clocked in is refused without a
    // location being taken.
    const std::optional<AttendanceModel> open = co_await openRecordOfToday(staffId);
    if (open)
        throw AttendanceRefusal(QStringLiteral("Already clocked in since ") + AttendanceFormats::clockTime(open->clockIn)
                                + QStringLiteral(". Clock out first."));
    const Position position = co_await locate(Event::clockIn, captureLocation);
    AttendanceModel record;
    record.id = id;
    record.staffId = staffId;
    record.staffName = staffName;
    // The day is derived from the same `now` as the clock-in: 2026-03-05 09:15 gives 2026-03-05
    // 00:00. The lookup and both streams filter on this field, so it has to stay a start of day.
    record.date = Timestamp::fromDateTime(AttendanceFormats::startOfDay(now.toDateTime()));
    record.clockIn = now;
    record.status = AttendanceStatus::clockedIn;
    record.clockInSource = source;
    // Without a fix the location fields keep the model's defaults, and the log line below says "no
    // location".
    if (position.fix) {
        record.clockInLat = position.fix->latitude;
        record.clockInLng = position.fix->longitude;
        record.clockInAddress = position.fix->address;
        record.clockInInside = position.fix->inside;
    }
    const QVariantMap document = record.toFirestore();
    const DocumentReference written = m_services.database.database().doc(attendancePath() + QLatin1Char('/') + id);
    co_await written.set(document);
    qDebug().noquote() << QStringLiteral("Clock in: ") + staffName + QStringLiteral(" at ")
                              + now.toDateTime().toString(Qt::ISODateWithMs) + QStringLiteral(" (")
                              + record.clockInAddress.value_or(QStringLiteral("no location")) + QLatin1Char(')');
    co_return record;
}

// The position is settled before any record is looked for, so a geofence refusal comes even when
// there is nothing to close. Both ways of closing write the same set of changes.
QCoro::Task<bool> AttendanceService::clockOut(QString staffId, bool captureLocation, std::optional<QString> recordId,
                                              ClockSource source) const
{
    co_await requireAttendanceCreate(source);
    const Position position = co_await locate(Event::clockOut, captureLocation);
    // Holds only clock-out fields and the status, since it is passed to an update; the clock-in
    // side of the record is not part of it.
    QVariantMap changes;
    changes.insert(QStringLiteral("clockOut"), QVariant::fromValue(m_services.clock.now()));
    changes.insert(QStringLiteral("status"), QStringLiteral("clockedOut"));
    changes.insert(QStringLiteral("clockOutSource"), enumName(source));
    if (position.fix) {
        changes.insert(QStringLiteral("clockOutLat"), position.fix->latitude);
        changes.insert(QStringLiteral("clockOutLng"), position.fix->longitude);
        changes.insert(QStringLiteral("clockOutInside"), position.fix->inside);
        // The key is left out when the fix has no address, so no empty value is written for it.
        if (position.fix->address)
            changes.insert(QStringLiteral("clockOutAddress"), *position.fix->address);
    }
    const Database database = m_services.database.database();
    // With an id the record is not read first: true means that the update went through, not that
    // the record was found open.
    if (recordId) {
        const DocumentReference closed = database.doc(attendancePath() + QLatin1Char('/') + *recordId);
        co_await closed.update(changes);
        qDebug().noquote() << QStringLiteral("Clock out: ") + staffId + QStringLiteral(" (direct)");
        co_return true;
    }
    const std::optional<AttendanceModel> open = co_await openRecordOfToday(staffId);
    // Nothing is written in this case. A shift begun before midnight ends up here once the day has
    // changed, and needs its record id to be closed.
    if (!open)
        co_return false;
    const DocumentReference closed = database.doc(attendancePath() + QLatin1Char('/') + open->id);
    co_await closed.update(changes);
    qDebug().noquote() << QStringLiteral("Clock out: ") + staffId;
    co_return true;
}

// Corrects a record by hand. A clock-out or status that is not given is left out of the update,
// not written as empty.
QCoro::Task<> AttendanceService::updateRecord(QString recordId, Timestamp clockIn, std::optional<Timestamp> clockOut,
                                              QString editorName, std::optional<AttendanceStatus> status) const
{
    co_await m_services.guard.requireAction(staffRoute, PermissionAction::update);
    // Equal times are accepted: with a clock-in at 09:00, a clock-out at 09:00 passes and one at
    // 08:59 is refused.
    if (clockOut && *clockOut < clockIn)
        throw AttendanceRefusal(QStringLiteral("Clock-out must be after clock-in"));
    QVariantMap changes;
    changes.insert(QStringLiteral("clockIn"), QVariant::fromValue(clockIn));
    if (clockOut)
        changes.insert(QStringLiteral("clockOut"), QVariant::fromValue(*clockOut));
    if (status)
        changes.insert(QStringLiteral("status"), enumName(*status));
    // These three fields mark the record as corrected; a later correction writes the same keys
    // again, so they describe the latest one.
    changes.insert(QStringLiteral("editedBy"), editorName);
    changes.insert(QStringLiteral("editedAt"), QVariant::fromValue(m_services.clock.now()));
    changes.insert(QStringLiteral("editNote"), QStringLiteral("Manually corrected"));
    const DocumentReference corrected = m_services.database.database().doc(attendancePath() + QLatin1Char('/') + recordId);
    co_await corrected.update(changes);
    qDebug().noquote() << QStringLiteral("Record ") + recordId + QStringLiteral(" updated by ") + editorName;
}

// Both bounds are compared with "date", which clockIn() sets to a start of day. A `to` of 3 March
// 00:00 therefore takes in the whole of 3 March, whatever the clock-in times.
SnapshotStream<QList<AttendanceModel>> AttendanceService::staffAttendanceStream(QString staffId, Timestamp from,
                                                                                Timestamp to) const
{
    const Query query = m_services.database.database()
                            .collection(attendancePath())
                            .where(FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, staffId)
                            .where(FieldPath(QStringLiteral("date")), FilterOperator::IsGreaterThanOrEqualTo, QVariant::fromValue(from))
                            .where(FieldPath(QStringLiteral("date")), FilterOperator::IsLessThanOrEqualTo, QVariant::fromValue(to))
                            .orderBy(FieldPath(QStringLiteral("date")), true);
    // The callback keeps a reference and runs for snapshots that arrive later, so the database's
    // clock must outlive the stream.
    const Clock& clock = m_services.database.clock();
    return mapStream<QList<AttendanceModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        // Skip keeps one unreadable document from taking the whole live list down.
        return attendanceIn(snapshot, clock, UnreadableDocument::Skip);
    });
}

SnapshotStream<QList<AttendanceModel>> AttendanceService::todayAttendanceStream(std::optional<QString> staffId) const
{
    // Computed once, when the stream is made. A stream kept past midnight goes on showing the
    // earlier day, so a screen that stays open needs a new one.
    const QDateTime midnight = AttendanceFormats::startOfDay(m_services.clock.nowDateTime());
    Query records = m_services.database.database().collection(attendancePath());
    if (staffId)
        records = records.where(FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, *staffId);
    // The range is half open, from midnight up to but not including the next midnight. addDays(1)
    // moves the calendar day instead of adding 24 hours, which also fits days on which the clocks
    // change.
    const Query query = records
                            .where(FieldPath(QStringLiteral("date")), FilterOperator::IsGreaterThanOrEqualTo,
                                   QVariant::fromValue(Timestamp::fromDateTime(midnight)))
                            .where(FieldPath(QStringLiteral("date")), FilterOperator::IsLessThan,
                                   QVariant::fromValue(Timestamp::fromDateTime(midnight.addDays(1))))
                            .orderBy(FieldPath(QStringLiteral("date")));
    const Clock& clock = m_services.database.clock();
    return mapStream<QList<AttendanceModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<AttendanceModel> records = attendanceIn(snapshot, clock, UnreadableDocument::Skip);
        // The query can order only by "date", which is the same for records clocked in on one day,
        // so the order within the day is made here: 09:15, 17:00, 13:00 becomes 17:00, 13:00,
        // 09:15. Equal times keep the query's order.
        std::stable_sort(records.begin(), records.end(), [](const AttendanceModel& a, const AttendanceModel& b) {
            return b.clockIn < a.clockIn;
        });
        return records;
    });
}
