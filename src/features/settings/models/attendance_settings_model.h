#pragma once
#include "domain/records/read_result.h"

#include <QVariantMap>
#include <optional>

class Database;

// The store's geofence for clock events: on or off, the store's position and the radius in
// whole metres. Stored in "settings/attendance" of the store.
struct AttendanceSettingsModel
{
    bool requireGeoFence = false;
    std::optional<double> storeLatitude;
    std::optional<double> storeLongitude;
    qint64 geoFenceRadius = 100;

    // What copyWith changes; a field left empty keeps its value, so a coordinate once set is
    // not cleared this way.
    struct Changes
    {
        std::optional<bool> requireGeoFence = std::nullopt;
        std::optional<double> storeLatitude = std::nullopt;
        std::optional<double> storeLongitude = std::nullopt;
        std::optional<qint64> geoFenceRadius = std::nullopt;
    };

    // Both coordinates are there.
    bool hasLocation() const { return storeLatitude && storeLongitude; }
    AttendanceSettingsModel copyWith(const Changes& changes) const;

    static ReadResult<AttendanceSettingsModel> fromMap(const QVariantMap& data);
    // The document's keys for a merge into `target`: a coordinate only when set, the time of
    // the change from the server.
    QVariantMap toFirestore(const Database& target) const;

    friend bool operator==(const AttendanceSettingsModel&, const AttendanceSettingsModel&) = default;
};
