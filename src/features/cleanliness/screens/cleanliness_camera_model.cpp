/*
 * Runs the camera preview and the single capture of a check as coroutines that the page follows
 * through `changed`. A capture goes through fixed steps: location, lock, shutter, camera release,
 * preparation, hand-over. The picture and its prepared form are kept as soon as they exist, so a
 * retry resumes after the last step that succeeded. `m_busy` keeps captures and app state changes
 * from overlapping, and `m_generation` tells an outdated camera start from the current one. The
 * model can be destroyed during a wait, so its members are touched afterwards only once a QPointer
 * shows it still exists.
 */
#include "features/cleanliness/screens/cleanliness_camera_model.h"

#include "core/async/unobserved.h"
#include "core/data/db/database_error.h"
#include "core/modules/service_set.h"
#include "core/platform/camera.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/services/images/cleanliness_image.h"
#include "core/utils/clock.h"
#include "features/cleanliness/models/cleanliness_errors.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {

DatabaseError refusal(const char* message)
{
    return DatabaseError::state(QString::fromUtf8(message));
}

// The controller lives until its release has ended, whoever let it go.
QCoro::Task<> released(std::unique_ptr<CameraController> controller)
{
    if (controller)
        co_await controller->release();
}

}  // namespace

CleanlinessCameraModel::Platform CleanlinessCameraModel::Platform::of(const ServiceSet& services)
{
    return {services.find<Camera>(), services.find<Geolocation>(), services.get<Clock>(),
            services.find<ErrorLoggingService>()};
}

CleanlinessCameraModel::CleanlinessCameraModel(QString area, bool demo, Actions actions, Platform platform,
                                               QObject* parent)
    : QObject(parent), m_area(std::move(area)), m_demo(demo), m_actions(std::move(actions)), m_platform(platform)
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &CleanlinessCameraModel::applicationStateChanged);
    startCamera();
}

CleanlinessCameraModel::~CleanlinessCameraModel()
{
    ++m_generation;
    // The controller moves into a coroutine of its own, so its release can end after this model is
    // gone.
    startUnobserved(released(std::move(m_controller)));
}

bool CleanlinessCameraModel::previewReady() const
{
    return m_controller && m_controller->isInitialized();
}

double CleanlinessCameraModel::aspectRatio() const
{
    return m_controller ? m_controller->aspectRatio() : 1.0;
}

QString CleanlinessCameraModel::accuracyText() const
{
    if (!m_fix)
        return {};
    QString text = QStringLiteral("GPS accuracy: %1 m").arg(std::lround(m_fix->accuracy));
    // Tests the unrounded value: 100.4 shows as "100 m" and is still marked as low accuracy.
    if (m_fix->accuracy > 100)
        text += QStringLiteral(" - low accuracy");
    return text;
}

QString CleanlinessCameraModel::captureLabel() const
{
    return m_picture ? QStringLiteral("Retry saving same photo") : QStringLiteral("Capture and submit");
}

bool CleanlinessCameraModel::canCapture() const
{
    // Once locked without a picture the attempt is used up, because nothing sets `m_locked` back.
    // With a picture the button stays on for the retry, which needs no camera.
    if (m_busy || (m_locked && !m_picture))
        return false;
    return m_picture || m_controller;
}

QString CleanlinessCameraModel::nowText() const
{
    return m_platform.clock.now().toDateTime().toString(QStringLiteral("dd MMM yyyy, HH:mm:ss"));
}

void CleanlinessCameraModel::startCamera()
{
    // The new number makes any start still waiting outdated.
    startUnobserved(initialize(++m_generation));
}

QCoro::Task<> CleanlinessCameraModel::initialize(quint64 generation)
{
    QPointer<CleanlinessCameraModel> self(this);
    m_busy = true;
    m_errorText.clear();
    emit changed();
    std::exception_ptr failed;
    std::unique_ptr<CameraController> opened;
    try {
        // Thrown inside the try, so a device without a camera gets an error line like any other
        // failed start.
        if (!m_platform.camera)
            throw DatabaseError::unsupported(QStringLiteral("Capture on an Android phone, iPhone, or HTTPS phone browser."));
        opened = co_await m_platform.camera->start();
    } catch (...) {
        failed = std::current_exception();
    }
    // With two starts numbered 1 and 2, the first finds 2 here when its camera opens. It releases
    // that camera and leaves `m_busy` and the error text to the second.
    if (!self || generation != m_generation) {
        startUnobserved(released(std::move(opened)));
        co_return;
    }
    if (failed)
        report(failed);
    else
        m_controller = std::move(opened);
    m_busy = false;
    emit changed();
}

void CleanlinessCameraModel::capture()
{
    if (m_busy)
        return;
    startUnobserved(runCapture());
}

qint64 CleanlinessCameraModel::ageSeconds(const GeoPosition& fix) const
{
    // A reading without a time counts as endlessly old, so the age check refuses it.
    if (!fix.time.isValid())
        return std::numeric_limits<qint64>::max();
    // The distance counts both ways, so a reading 60 seconds ahead of the device clock is as old
    // as one 60 seconds behind. Parts of a second are dropped: 55.9 gives 55 and still passes the
    // limit of 55.
    return std::llabs(fix.time.msecsTo(m_platform.clock.now().toUtc())) / 1000;
}

QCoro::Task<GeoPosition> CleanlinessCameraModel::location()
{
    Geolocation* geo = m_platform.geolocation;
    bool enabled = false;
    if (geo)
        enabled = co_await geo->isLocationServiceEnabled();
    // Also covers a missing geolocation service, for which `enabled` stays false; the calls below
    // rely on `geo` being set.
    if (!enabled)

        throw refusal("Enable phone location services to capture evidence.");


    LocationPermission permission = co_await geo->checkPermission();
    if (permission == LocationPermission::denied)
        permission = co_await geo->requestPermission();
    if (permission == LocationPermission::denied || permission == LocationPermission::deniedForever)
        throw refusal("Location permission is required. Enable it in phone or browser settings.");
    const GeoPosition fix = co_await geo->currentPosition(std::chrono::seconds(15));
    // NaN, infinity and negative values are refused, so the accuracy stored with the photo is a
    // real distance.
    if (!std::isfinite(fix.accuracy) || fix.accuracy < 0)
        throw refusal("Location accuracy is unavailable. Try again.");
    co_return fix;
}

QCoro::Task<> CleanlinessCameraModel::runCapture()
{
    QPointer<CleanlinessCameraModel> self(this);
    m_busy = true;
    m_errorText.clear();
    emit changed();
    std::exception_ptr failed;
    try {
        // A retry with a picture skips location, lock and shutter, so the check is not locked
        // twice and the photo stays the same.
        if (!m_picture) {
            if (!m_demo) {
                const GeoPosition fix = co_await location();
                if (!self)
                    co_return;
                m_fix = fix;
                emit changed();
                if (ageSeconds(fix) > maxFixAgeSeconds)
                    throw refusal("Location reading is too old. Try acquiring it again.");
            }
            if (!m_controller || !m_controller->isInitialized())
                throw refusal("Camera is not ready. Reopen the preview.");
            // Set before the wait, so the page shows the lock at once. It stays set when the lock
            // or the shutter fails, and the camera is then not started again on return to the app.
            m_locked = true;
            emit changed();
            co_await m_actions.lock();
            if (!self)
                co_return;
            // Locking can take a while: a reading 50 seconds old before a 10 second lock is now
            // 60, over the limit, and is taken again.
            if (!m_demo && m_fix && ageSeconds(*m_fix) > maxFixAgeSeconds) {
                const GeoPosition fresh = co_await location();
                if (!self)
                    co_return;
                m_fix = fresh;
            }
            // Taken before the shutter call, so the time spent waiting for the picture does not
            // count.
            m_capturedAt = m_platform.clock.now();
            const QByteArray picture = co_await m_controller->takePicture();
            if (!self)
                co_return;
            // Kept before the camera is released, so a failing release still leaves the picture
            // for a retry.
            m_picture = picture;
            co_await releaseCamera();
            if (!self)
                co_return;
        }
        if (!m_picture)
            throw refusal("Capture failed. This attempt cannot be retaken.");
        // Prepared only once; a retry hands over an equal capture with the same bytes and times.
        if (!m_prepared) {
            const QByteArray prepared = co_await prepareCleanlinessImage(*m_picture);
            if (!self)
                co_return;
            PendingCapture made;
            made.bytes = prepared;
            made.capturedAt = m_capturedAt;
            // Without a reading, as in a demo, the location time is the capture time and the
            // coordinates and accuracy stay 0.
            made.locationAt = m_fix && m_fix->time.isValid() ? Timestamp::fromDateTime(m_fix->time) : m_capturedAt;
            if (m_fix) {
                made.latitude = m_fix->latitude;
                made.longitude = m_fix->longitude;
                made.accuracy = m_fix->accuracy;
            }
            m_prepared = made;
        }
        const PendingCapture handed = *m_prepared;
        co_await m_actions.captured(handed);
        if (!self)
            co_return;
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    if (failed)
        report(failed);
    m_busy = false;
    emit changed();
}

QCoro::Task<> CleanlinessCameraModel::releaseCamera()
{
    // A plain function, not a coroutine: the model has let go of the controller and told the page
    // before the caller waits for the release.
    std::unique_ptr<CameraController> controller = std::move(m_controller);
    emit changed();
    return released(std::move(controller));
}

void CleanlinessCameraModel::close()
{
    if (m_actions.close)
        m_actions.close();
}

void CleanlinessCameraModel::applicationStateChanged(Qt::ApplicationState state)
{
    // Keeps the camera from being released under a running capture. Such a change is not
    // remembered either, so `m_paused` stays as it was.
    if (m_busy)
        return;
    if (state == Qt::ApplicationInactive || state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) {
        ++m_generation;
        m_paused = true;
        QPointer<CleanlinessCameraModel> self(this);
        // Takes everything as parameters, which the coroutine keeps; captures would be lost with
        // the lambda object when this block ends. A second background state finds no controller,
        // and its release does nothing.
        const auto reported = [](QPointer<CleanlinessCameraModel> model, QCoro::Task<> release) -> QCoro::Task<> {
            try {
                co_await std::move(release);
            } catch (...) {
                if (model)
                    model->report(std::current_exception());
            }
        };
        startUnobserved(reported(self, releaseCamera()));
    } else if (state == Qt::ApplicationActive && m_paused) {
        m_paused = false;
        // After the lock no new preview is opened, since the check allows one photo.
        if (!m_locked)
            startCamera();
    }
}

void CleanlinessCameraModel::report(std::exception_ptr error)
{
    // Every failure is logged as "camera", also those of location, lock and hand-over; the text
    // tells them apart.
    QVariantMap context;
    context.insert(QStringLiteral("operation"), QStringLiteral("camera"));
    CleanlinessErrors::log(m_platform.errorLog, error, context);
    m_errorText = CleanlinessErrors::text(error);
    emit changed();
}
