/*
 * Turns the stored geofence map into settings and back, and makes changed copies. Reading and
 * writing share four key names, so a renamed key must change in both places.
 */
#include "features/settings/models/attendance_settings_model.h"

#include "core/data/db/app_field_value.h"
#include "domain/records/document_reader.h"

AttendanceSettingsModel AttendanceSettingsModel::copyWith(const Changes& changes) const
{
    AttendanceSettingsModel changed = *this;
    changed.requireGeoFence = changes.requireGeoFence.value_or(requireGeoFence);
    // Tested rather than taken with value_or, because the field is itself optional and may have to
    // stay empty.
    if (changes.storeLatitude)
        changed.storeLatitude = changes.storeLatitude;
    if (changes.storeLongitude)
        changed.storeLongitude = changes.storeLongitude;
    changed.geoFenceRadius = changes.geoFenceRadius.value_or(geoFenceRadius);
    return changed;
}

ReadResult<AttendanceSettingsModel> AttendanceSettingsModel::fromMap(const QVariantMap& data)
{
    return DocumentReader::readMap(data, [](DocumentReader& r) {
        AttendanceSettingsModel settings;
        settings.requireGeoFence = r.boolean(QStringLiteral("requireGeoFence"), false);
        settings.storeLatitude = r.optionalReal(QStringLiteral("storeLatitude"));
        settings.storeLongitude = r.optionalReal(QStringLiteral("storeLongitude"));
        // The 100 and the false above repeat the struct's own defaults. Keep them equal, or
        // settings read from a sparse document differ from fresh ones.
        settings.geoFenceRadius = r.truncatedInteger(QStringLiteral("geoFenceRadius"), 100);
        return settings;
    });
}

QVariantMap AttendanceSettingsModel::toFirestore(const Database& target) const
{
    QVariantMap data{{QStringLiteral("requireGeoFence"), requireGeoFence},
                     {QStringLiteral("geoFenceRadius"), geoFenceRadius},
                     {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(target)}};
    // An unset coordinate is left out rather than written as null, so a merge does not touch a
    // stored one.
    if (storeLatitude)
        data.insert(QStringLiteral("storeLatitude"), *storeLatitude);
    if (storeLongitude)
        data.insert(QStringLiteral("storeLongitude"), *storeLongitude);
    return data;
}
