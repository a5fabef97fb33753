#pragma once
#include "core/platform/geolocation.h"
#include "features/cleanliness/models/pending_capture.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class Camera;
class CameraController;
class Clock;
class ErrorLoggingService;
class ServiceSet;

// The one photo of a check: the location is read (not in a demo), the check is locked through
// the caller before the shutter, one picture is taken and prepared off the UI thread as a
// PendingCapture, and handed to the caller; a failed hand-over keeps the picture for "Retry
// saving same photo". No retake, no gallery.
class CleanlinessCameraModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cleanliness screens for their open check")
    Q_PROPERTY(QString area READ area CONSTANT)
    Q_PROPERTY(bool demo READ demo CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool hasController READ hasController NOTIFY changed)
    Q_PROPERTY(bool previewReady READ previewReady NOTIFY changed)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString accuracyText READ accuracyText NOTIFY changed)
    Q_PROPERTY(QString captureLabel READ captureLabel NOTIFY changed)
    Q_PROPERTY(bool canCapture READ canCapture NOTIFY changed)
    Q_PROPERTY(bool canRetryCamera READ canRetryCamera NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
public:
    static constexpr qint64 maxFixAgeSeconds = 55;

    struct Actions
    {
        std::function<QCoro::Task<>()> lock;
        std::function<QCoro::Task<>(PendingCapture)> captured;
        std::function<void()> close;
    };
    struct Platform
    {
        Camera* camera = nullptr;
        Geolocation* geolocation = nullptr;
        Clock& clock;
        ErrorLoggingService* errorLog = nullptr;

        // The camera, the position, the clock and the error log of the app's services.
        static Platform of(const ServiceSet& services);
    };

    // Starts the camera at once.
    CleanlinessCameraModel(QString area, bool demo, Actions actions, Platform platform, QObject* parent = nullptr);
    ~CleanlinessCameraModel() override;

    QString area() const { return m_area; }
    bool demo() const { return m_demo; }
    bool busy() const { return m_busy; }
    bool locked() const { return m_locked; }
    bool hasController() const { return m_controller != nullptr; }
    bool previewReady() const;
    double aspectRatio() const;
    bool hasPicture() const { return m_picture.has_value(); }
    QString errorText() const { return m_errorText; }
    // "GPS accuracy: 12 m", " - low accuracy" above 100 m; empty without a reading.
    QString accuracyText() const;
    QString captureLabel() const;
    bool canCapture() const;
    bool canRetryCamera() const { return !m_locked && !m_busy && !m_controller; }
    bool canGoBack() const { return !m_locked || (!m_picture && !m_busy); }
    // "dd MMM yyyy, HH:mm:ss" of the device clock.
    Q_INVOKABLE QString nowText() const;

    Q_INVOKABLE void startCamera();
    // "Capture and submit", then "Retry saving same photo"; a press while one runs does nothing.
    Q_INVOKABLE void capture();
    Q_INVOKABLE void close();
    // The app going to the background releases the camera; coming back from there starts it again
    // unless the capture is locked. Ignored while a start or a capture runs.
    void applicationStateChanged(Qt::ApplicationState state);

signals:
    void changed();

private:
    QCoro::Task<> initialize(quint64 generation);
    QCoro::Task<> runCapture();
    QCoro::Task<GeoPosition> location();
    QCoro::Task<> releaseCamera();
    void report(std::exception_ptr error);
    qint64 ageSeconds(const GeoPosition& fix) const;

    QString m_area;
    bool m_demo;
    Actions m_actions;
    Platform m_platform;
    std::unique_ptr<CameraController> m_controller;
    std::optional<GeoPosition> m_fix;
    QString m_errorText;
    bool m_busy = false;
    bool m_locked = false;
    std::optional<QByteArray> m_picture;
    Timestamp m_capturedAt;
    std::optional<PendingCapture> m_prepared;
    quint64 m_generation = 0;
    // Let go by a pause of the app; its return starts the camera again.
    bool m_paused = false;
};
