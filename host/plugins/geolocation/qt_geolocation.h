#pragma once
#include "core/platform/geolocation.h"

class QGeoPositionInfoSource;

// The device's position through Qt Positioning (GeoClue on Linux). The source is made on first
// use; a system without one counts as having its location service off. The desktop asks for
// consent itself when a fix is requested, so an access error there is what a refusal looks
// like: from then on the permission reads as denied. There is no geocoder on the desktop.
class QtGeolocation final : public Geolocation
{
    Q_OBJECT
public:
    explicit QtGeolocation(QObject* parent = nullptr);

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds timeLimit) override;
    QCoro::Task<QString> placeAt(double latitude, double longitude) override;

private:
    QGeoPositionInfoSource* source();

    QGeoPositionInfoSource* m_source = nullptr;
    bool m_sourceTried = false;
    bool m_accessDenied = false;
};
