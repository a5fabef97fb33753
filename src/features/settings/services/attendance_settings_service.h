#pragma once
#include "features/settings/models/attendance_settings_model.h"

#include <QCoroTask>
#include <QString>

class AppDatabase;

// The store's attendance settings as clock events read them.
class AttendanceSettingsService
{
public:
    explicit AttendanceSettingsService(const AppDatabase& database);

    // "users/<storeId>/settings/attendance" from the database of the moment. Never fails: a
    // missing or empty document, an unreadable one and a failed read all give the defaults
    // (no geofence, radius 100), the last two logged.
    QCoro::Task<AttendanceSettingsModel> fetch(QString storeId) const;

private:
    const AppDatabase& m_database;
};
