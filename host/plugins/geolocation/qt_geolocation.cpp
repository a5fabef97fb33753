/*
 * Answers location questions from Qt's default positioning source, which source() makes at most
 * once and parents to this object. currentPosition() turns the source's signals into a future and
 * awaits it, ending with a position or an exception. An access error met there sets
 * m_accessDenied, which both permission methods report; until then they answer whileInUse without
 * asking the system.
 */
#include "qt_geolocation.h"

#include <QCoroFuture>
#include <QFuture>
#include <QGeoPositionInfoSource>
#include <QPromise>

#include <memory>
#include <stdexcept>

QtGeolocation::QtGeolocation(QObject* parent) : Geolocation(parent) {}

QGeoPositionInfoSource* QtGeolocation::source()
{
    // The flag, not the pointer, marks the attempt, so a null result is remembered too.
    if (!m_sourceTried) {
        m_sourceTried = true;
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
    }
    return m_source;
}

QCoro::Task<bool> QtGeolocation::isLocationServiceEnabled()
{
    QGeoPositionInfoSource* positions = source();
    // A source can exist and still have no usable method, which also counts as off.
    co_return positions && positions->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

QCoro::Task<LocationPermission> QtGeolocation::checkPermission()
{
    co_return m_accessDenied ? LocationPermission::denied : LocationPermission::whileInUse;
}

QCoro::Task<LocationPermission> QtGeolocation::requestPermission()
{
    co_return m_accessDenied ? LocationPermission::denied : LocationPermission::whileInUse;
}

QCoro::Task<GeoPosition> QtGeolocation::currentPosition(std::chrono::milliseconds timeLimit)
{
    QGeoPositionInfoSource* positions = source();
    if (!positions)
        throw std::runtime_error("No position source on this system");
    // QPromise cannot be copied, so the two handlers share it through a pointer.
    auto promise = std::make_shared<QPromise<GeoPosition>>();
    QFuture<GeoPosition> fix = promise->future();
    promise->start();
    // Both connections hang on this object: leaving the coroutine, by return or by throw, destroys
    // it and so cuts them, while the source lives on for later calls.
    auto context = std::make_unique<QObject>();
    connect(positions, &QGeoPositionInfoSource::positionUpdated, context.get(), [promise](const QGeoPositionInfo& info) {
        GeoPosition position;
        position.latitude = info.coordinate().latitude();
        position.longitude = info.coordinate().longitude();
        position.time = info.timestamp();
        // Without a reported accuracy the field keeps its default.
        if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
            position.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        promise->addResult(position);
        promise->finish();
    });
    connect(positions, &QGeoPositionInfoSource::errorOccurred, context.get(),
            [this, promise](QGeoPositionInfoSource::Error error) {
                QString text;
                switch (error) {
                case QGeoPositionInfoSource::AccessError:
                    m_accessDenied = true;
                    text = QStringLiteral("Location access was refused");
                    break;
                case QGeoPositionInfoSource::UpdateTimeoutError:
                    text = QStringLiteral("No position within the time limit");
                    break;
                default:
                    text = QStringLiteral("The position source failed");
                    break;
                }
                // The await below rethrows this to the caller.
                promise->setException(std::make_exception_ptr(std::runtime_error(text.toStdString())));
                promise->finish();
            });
    positions->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    // Asked for only after both handlers are connected, because the source may report an error
    // straight away. The limit is in milliseconds: ten seconds is 10000.
    positions->requestUpdate(int(timeLimit.count()));
    const GeoPosition position = co_await fix;
    co_return position;
}

QCoro::Task<QString> QtGeolocation::placeAt(double, double)
{
    throw std::runtime_error("Reverse geocoding is not available on the desktop");
    // Never reached, but co_return makes this a coroutine, so the exception arrives through the
    // awaited task.
    co_return QString();
}
