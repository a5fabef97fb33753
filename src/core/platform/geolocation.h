#pragma once
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>

// What the system lets the app do with the device's position.
enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

// One position fix in degrees, with its accuracy radius in metres (negative when unknown) and
// the time the fix was made.
struct GeoPosition
{
    double latitude = 0;
    double longitude = 0;
    double accuracy = -1;
    QDateTime time;
};

// The device's position ("geolocation"): whether the location service is on, the permission
// and its one request, the current fix, and the place at a fix where the platform can name it.
class Geolocation : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // The most accurate fix the device gives, every move counting; fails when none comes
    // within `timeLimit` or the system reports an error.
    virtual QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds timeLimit) = 0;
    // A readable address of the place at the fix; fails where the platform has no geocoder.
    virtual QCoro::Task<QString> placeAt(double latitude, double longitude) = 0;
};
