#include "features/settings/models/attendance_settings_model.h"

#include "domain/records/document_reader.h"

ReadResult<AttendanceSettingsModel> AttendanceSettingsModel::fromMap(const QVariantMap& data)
{
    return DocumentReader::readMap(data, [](DocumentReader& r) {
        AttendanceSettingsModel settings;
        settings.requireGeoFence = r.boolean(QStringLiteral("requireGeoFence"), false);
        settings.storeLatitude = r.optionalReal(QStringLiteral("storeLatitude"));
        settings.storeLongitude = r.optionalReal(QStringLiteral("storeLongitude"));
        settings.geoFenceRadius = r.truncatedInteger(QStringLiteral("geoFenceRadius"), 100);
        return settings;
    });
}
