#pragma once
#include "core/data/db/snapshot_stream.h"
#include "features/settings/models/attendance_settings_model.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

class AppDatabase;
class Clock;
class DocumentReference;
class ModuleMutationGuard;

// The store's attendance settings ("users/<storeId>/settings/attendance" in the database of
// the moment): read once for clock events, followed live by the settings screen, and saved
// by it under the settings right.
class AttendanceSettingsService
{
public:
    // A save not acknowledged within this counts as queued.
    static constexpr std::chrono::seconds saveLimit{8};

    AttendanceSettingsService(const AppDatabase& database, const ModuleMutationGuard& guard, Clock& clock);

    // Never fails: a missing or empty document, an unreadable one and a failed read all give
    // the defaults (no geofence, radius 100), the last two logged.
    QCoro::Task<AttendanceSettingsModel> fetch(QString storeId) const;
    // The defaults while the document is missing or empty; an unreadable one and a failed
    // listener arrive as errors.
    SnapshotStream<AttendanceSettingsModel> stream(const QString& storeId) const;
    // The guard's refusal reaches the caller and nothing is written; the settings are merged,
    // so a coordinate not set keeps its stored value, and a write not acknowledged in time (or
    // failing) stays queued with the database.
    QCoro::Task<> save(QString storeId, AttendanceSettingsModel settings) const;

private:
    DocumentReference document(const QString& storeId) const;

    const AppDatabase& m_database;
    const ModuleMutationGuard& m_guard;
    Clock& m_clock;
};
