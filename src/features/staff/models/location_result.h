#pragma once
#include <QString>
#include <optional>

// A captured position fix: degrees as the platform reported them, the readable place when the
// platform could name it, and whether a geofence test found it inside the store's radius.
struct LocationResult
{
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> address;
    bool inside = false;

    // "LocationResult(12.97, 77.59, Inside, MG Road)", "no address" without one.
    QString toString() const;
};
