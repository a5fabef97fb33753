#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/timestamp.h"
#include "features/staff/models/location_result.h"
#include "models/attendance_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class AttendanceSettingsService;
class Clock;
class LocationService;
class ModuleMutationGuard;

// Clock-ins, clock-outs and their corrections in the active store's "attendance", and the
// streams of them. With the store's geofence on (and its position set) a clock event needs a
// fix within the radius; during a demo no position is taken and no geofence applies. Writes
// wait for the database's acknowledgement.
class AttendanceService
{
public:
    struct Services
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        const Clock& clock;
        const LocationService& location;
        const AttendanceSettingsService& settings;
    };

    explicit AttendanceService(Services services);

    // Refused while the person has an open record of today (read from the store of record when
    // it answers, else from the device's copy).
    QCoro::Task<AttendanceModel> clockIn(QString staffId, QString staffName, bool captureLocation = true,
                                         ClockSource source = ClockSource::staff) const;
    // Closes `recordId`, or else the person's open record of today; true when a record was
    // closed (by id always).
    QCoro::Task<bool> clockOut(QString staffId, bool captureLocation = true, std::optional<QString> recordId = {},
                               ClockSource source = ClockSource::staff) const;
    // Guarded by update on "/staff"; a clock-out before the clock-in is refused.
    QCoro::Task<> updateRecord(QString recordId, Timestamp clockIn, std::optional<Timestamp> clockOut,
                               QString editorName, std::optional<AttendanceStatus> status = {}) const;

    // One person's records whose "date" lies from `from` to `to`, both included, newest day
    // first, live.
    SnapshotStream<QList<AttendanceModel>> staffAttendanceStream(QString staffId, Timestamp from, Timestamp to) const;
    // The whole store's records of the day it is made on, newest clock-in first, live; with a
    // staff id only that person's, which is all a member with just their own attendance may read.
    SnapshotStream<QList<AttendanceModel>> todayAttendanceStream(std::optional<QString> staffId = {}) const;

private:
    enum class Event { clockIn, clockOut };
    struct Position
    {
        std::optional<LocationResult> fix;
    };

    QString attendancePath() const;
    QCoro::Task<> requireAttendanceCreate(ClockSource source) const;
    QCoro::Task<Position> locate(Event event, bool captureLocation) const;
    QCoro::Task<std::optional<AttendanceModel>> openRecordOfToday(QString staffId) const;

    Services m_services;
};
