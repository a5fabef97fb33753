#pragma once
#include "domain/records/read_result.h"

#include <QVariantMap>
#include <optional>

// The store's geofence for clock events: on or off, the store's position and the radius in
// whole metres. Stored in "settings/attendance" of the store.
struct AttendanceSettingsModel
{
    bool requireGeoFence = false;
    std::optional<double> storeLatitude;
    std::optional<double> storeLongitude;
    qint64 geoFenceRadius = 100;

    static ReadResult<AttendanceSettingsModel> fromMap(const QVariantMap& data);

    friend bool operator==(const AttendanceSettingsModel&, const AttendanceSettingsModel&) = default;
};
