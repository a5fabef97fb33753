#pragma once
#include "core/platform/geolocation.h"

#include <QCoroSignal>

#include <optional>
#include <stdexcept>

// A device position the test sets: the service on or off, the permission before and after its
// one request, and a fix or a failure. Counts the fixes asked for. A stalling fix answers
// only when released, as a device still searching for satellites.
class FakeGeolocation final : public Geolocation
{
    Q_OBJECT
public:
    bool serviceEnabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    LocationPermission afterRequest = LocationPermission::whileInUse;
    // None: the fix fails as a time limit would.
    std::optional<GeoPosition> fix = GeoPosition{12.9716, 77.5946, 5};
    std::optional<QString> place;
    bool stalls = false;
    int fixesAsked = 0;
    int requests = 0;

    QCoro::Task<bool> isLocationServiceEnabled() override { co_return serviceEnabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++requests;
        permission = afterRequest;
        co_return permission;
    }
    QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds) override
    {
        ++fixesAsked;
        if (stalls)
            co_await qCoro(this, &FakeGeolocation::released);
        if (!fix)
            throw std::runtime_error("No position within the time limit");
        co_return *fix;
    }
    QCoro::Task<QString> placeAt(double, double) override
    {
        if (!place)
            throw std::runtime_error("Reverse geocoding is not available on the desktop");
        co_return *place;
    }

signals:
    void released();
};
