#pragma once
#include "features/staff/models/location_result.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

class Geolocation;

// The device's position for clock events, through the platform's geolocation with its
// permission checks, and distances on the earth's surface.
class LocationService
{
public:
    static constexpr std::chrono::seconds fixTimeLimit{10};

    // None when the platform has no geolocation.
    explicit LocationService(Geolocation* geolocation);

    // A fix, or none when the service is off, the permission is refused, no fix came in time
    // or the platform failed; never fails itself. Each outcome is logged. The address is set
    // only where the platform names the place; the inside flag is always false here.
    QCoro::Task<std::optional<LocationResult>> captureLocation() const;

    // Haversine on a sphere of 6,371,000 m; degrees in, metres out.
    static double distanceMeters(double latitude1, double longitude1, double latitude2, double longitude2);

private:
    Geolocation* m_geolocation;
};
