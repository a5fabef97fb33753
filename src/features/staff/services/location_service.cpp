/*
 * Takes one position fix from the platform as a LocationResult and computes distances between
 * coordinates. A capture passes its gates in order: geolocation present, service on, permission
 * granted, and only then the timed fix and the place lookup. A gate that stops it logs the reason
 * and returns the still empty result, and an exception ends the same way. The distance function is
 * static and shares no state with a capture.
 */
#include "features/staff/services/location_service.h"

#include "core/platform/geolocation.h"
#include "core/utils/error_text.h"

#include <QDebug>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

void logLocation(const QString& text)
{
    qDebug().noquote() << QStringLiteral("📍 ") + text;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

}  // namespace

LocationService::LocationService(Geolocation* geolocation) : m_geolocation(geolocation) {}

QCoro::Task<std::optional<LocationResult>> LocationService::captureLocation() const
{
    std::optional<LocationResult> result;
    try {
        // Thrown inside the try, so a missing geolocation takes the same path as a platform
        // failure: logged below, with none returned.
        if (!m_geolocation)
            throw std::runtime_error("no geolocation on this platform");
        const bool enabled = co_await m_geolocation->isLocationServiceEnabled();
        if (!enabled) {

            logLocation(QStringLiteral("Location services disabled"));
            co_return result;
        }
        LocationPermission permission = co_await m_geolocation->checkPermission();
        if (permission == LocationPermission::denied) {
            // The answer replaces `permission`, so a deniedForever given at this prompt is still
            // caught by the check further down.
            permission = co_await m_geolocation->requestPermission();
            if (permission == LocationPermission::denied) {
                logLocation(QStringLiteral("Location permission denied"));
                co_return result;
            }
        }
        if (permission == LocationPermission::deniedForever) {
            logLocation(QStringLiteral("Location permission permanently denied"));
            co_return result;
        }
        const std::chrono::milliseconds limit = fixTimeLimit;
        const GeoPosition position = co_await m_geolocation->currentPosition(limit);
        logLocation(QStringLiteral("Got position: %1, %2").arg(position.latitude).arg(position.longitude));
        LocationResult fix;
        fix.latitude = position.latitude;
        fix.longitude = position.longitude;
        // The lookup has its own try because the coordinates are already held. In the outer catch
        // its failure would skip the assignment to `result` and lose a good fix.
        try {
            const QString place = co_await m_geolocation->placeAt(position.latitude, position.longitude);
            if (!place.isEmpty())
                fix.address = place;
        } catch (...) {
            logLocation(QStringLiteral("Geocoding failed (non-critical): ") + errorText(std::current_exception()));
        }
        result = fix;
    } catch (...) {
        logLocation(QStringLiteral("Location capture failed: ") + errorText(std::current_exception()));
    }
    co_return result;
}

double LocationService::distanceMeters(double latitude1, double longitude1, double latitude2, double longitude2)
{
    constexpr double earthRadius = 6371000;
    const double phi1 = radians(latitude1);
    const double phi2 = radians(latitude2);
    const double dPhi = radians(latitude2 - latitude1);
    const double dLambda = radians(longitude2 - longitude1);
    // `a` runs from 0 for equal points to 1 for opposite ones. One degree of latitude on one
    // meridian gives dPhi 0.017453 and dLambda 0, so `a` is about 0.0000762 and the result about
    // 111,195 m.
    const double a = std::sin(dPhi / 2) * std::sin(dPhi / 2)
        + std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    return 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * earthRadius;
}
