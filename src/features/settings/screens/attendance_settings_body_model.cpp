/*
 * Drives the attendance settings form: it shows the chosen store's geofence, saves a changed
 * switch or radius and captures the device's position as the store's. Provider changes reach the
 * page through showSettings. An edit makes a changed copy of settings() and hands it to save,
 * which leaves the shown value alone. A capture runs from locate through saveFix into the same
 * save, and m_capturing stays set until an error or the save's answer ends it.
 */
#include "features/settings/screens/attendance_settings_body_model.h"

#include "core/async/with_timeout.h"
#include "core/data/app_database.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/modules/service_set.h"
#include "core/platform/geolocation.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "features/settings/services/attendance_settings_service.h"

#include <algorithm>

namespace {

// A position, or the text of what stood in the way.
struct Located
{
    // Tells success from failure for the caller; the error text is filled only when this is empty.
    std::optional<GeoPosition> position;
    QString error;
};

// Checks the service, then the permission, then asks for a fix, and stops at the first obstacle.
// Exceptions are caught too, so the caller gets a text to show.
QCoro::Task<Located> locate(Geolocation* geolocation, Clock& clock)
{
    const QString disabled = QStringLiteral("Location services are disabled. Please enable them in device settings.");
    const QString denied = QStringLiteral("Location permission denied.");
    const QString forGood = QStringLiteral("Location permission permanently denied. Enable in device settings.");
    if (!geolocation)
        co_return Located{std::nullopt, AttendanceSettingsBodyModel::couldNotLocate};
    try {
        const bool enabled = co_await geolocation->isLocationServiceEnabled();
        if (!enabled)
            co_return Located{std::nullopt, disabled};

        LocationPermission permission = co_await geolocation->checkPermission();
        // Only a plain denial leads to a request. The request may itself answer deniedForever, so
        // that value is tested after this block and covers both answers.
        if (permission == LocationPermission::denied) {
            permission = co_await geolocation->requestPermission();
            if (permission == LocationPermission::denied)
                co_return Located{std::nullopt, denied};
        }
        if (permission == LocationPermission::deniedForever)
            co_return Located{std::nullopt, forGood};
        // The limit goes both to the platform call and to the timeout around it, which ends the
        // wait on the given clock should the call overrun.
        QCoro::Task<GeoPosition> fix = geolocation->currentPosition(AttendanceSettingsBodyModel::fixLimit);
        const GeoPosition position = co_await withTimeout(std::move(fix), AttendanceSettingsBodyModel::fixLimit, clock);
        co_return Located{position, QString()};
    } catch (...) {
        co_return Located{std::nullopt, AttendanceSettingsBodyModel::couldNotLocate};
    }
}

QString degrees(double value)
{
    // Five decimals are about one metre of latitude: 17.385044 shows as 17.38504.
    return QString::number(value, 'f', 5);
}

}  // namespace

AttendanceSettingsBodyModel::AttendanceSettingsBodyModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    // saving() is worked out from the running actions, so a change in them has to be announced as
    // a change of the flags.
    connect(this, &ScreenModel::runningActionsChanged, this, &AttendanceSettingsBodyModel::flagsChanged);
}

AttendanceSettingsBodyModel::AttendanceSettingsBodyModel(const ServiceSet& services, QObject* parent)
    : AttendanceSettingsBodyModel(parent)
{
    attachTo(&services);
}

void AttendanceSettingsBodyModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Error: settings are not available here."));
        return;
    }
    m_database = &services->get<AppDatabase>();
    m_service = &services->get<const AttendanceSettingsService>();
    // Looked up with find because it may be absent; locate answers a null pointer with an error
    // text.
    m_geolocation = services->find<Geolocation>();
    m_clock = &services->get<Clock>();
    ProviderScope& scope = services->get<ProviderScope>();
    m_hotelId = scope.watch<CurrentHotelIdProvider>();
    m_settings = scope.watch<AttendanceSettingsProvider>();
    connect(m_settings.get(), &ProviderBase::changed, this, &AttendanceSettingsBodyModel::showSettings);
    // The signal reports later changes only, so the state already there is shown by hand.
    showSettings();
}

void AttendanceSettingsBodyModel::showSettings()
{
    if (showProviderState(*m_settings, QStringLiteral("Error: ") + m_settings->errorText()))
        setStatus(Status::Ready);
    // Sent whatever the provider's state, since settings() falls back to the defaults when there
    // is no value.
    emit settingsChanged();
    emit flagsChanged();   // the capture button's label names a stored position
}

AttendanceSettingsModel AttendanceSettingsBodyModel::settings() const
{
    // Callers need no test of their own before attaching or while the provider is without a value.
    return m_settings && m_settings->hasValue() ? m_settings->value() : AttendanceSettingsModel();
}

int AttendanceSettingsBodyModel::sliderValue() const
{
    // A stored radius may lie outside the slider's range. Clamping moves only the handle and does
    // not change the stored number.
    return std::clamp(radius(), minimumRadius, maximumRadius);
}

QString AttendanceSettingsBodyModel::locationText() const
{
    const AttendanceSettingsModel shown = settings();
    if (!shown.hasLocation())
        return QStringLiteral("Store location not set yet.");
    return degrees(*shown.storeLatitude) + QStringLiteral(", ") + degrees(*shown.storeLongitude);
}

QString AttendanceSettingsBodyModel::captureLabel() const
{
    if (m_capturing)
        return QStringLiteral("Getting GPS...");
    return hasLocation() ? QStringLiteral("Update Store Location") : QStringLiteral("Set Store Location");
}

void AttendanceSettingsBodyModel::setRequireGeoFence(bool on)
{
    save(QStringLiteral("save"), settings().copyWith({.requireGeoFence = on}));
}

void AttendanceSettingsBodyModel::setRadius(double metres)
{
    // Rounded before comparing, so a tiny move writes nothing: with 100 stored, 100.4 returns
    // early and 100.6 saves 101.
    const qint64 rounded = qRound64(metres);
    if (rounded == settings().geoFenceRadius)
        return;
    save(QStringLiteral("save"), settings().copyWith({.geoFenceRadius = rounded}));
}

void AttendanceSettingsBodyModel::save(const QString& action, const AttendanceSettingsModel& changed,
                                       std::function<void(bool)> done)
{
    // Each way out of save must reach this, because saveFix relies on the answer to end the
    // capture. It holds a copy of done, as the callbacks can run after save has returned.
    const auto answer = [done](bool through) {
        if (done)
            done(through);
    };
    // The service is tested first: attach sets it together with the database, so a null database
    // is not used.
    if (!m_service || m_database->isDemo()) {
        say(demoText);
        answer(false);
        return;
    }
    // Read at the time of saving, so the write goes to the store chosen now.
    const QString storeId = m_hotelId->value();
    if (storeId.isEmpty()) {
        answer(false);
        return;
    }
    const bool started = run(
        action, [&] { return m_service->save(storeId, changed); }, [answer] { answer(true); },
        [this, answer](const QString& error) {
            say(QStringLiteral("Error: ") + error, SnackBarTone::error);
            answer(false);
        });
    // An action that did not start brings no callback, and without this answer a capture would
    // stay marked as running.
    if (!started)
        answer(false);
}

void AttendanceSettingsBodyModel::captureStoreLocation()
{
    // The clock is null until attach has succeeded, and locate takes it by reference.
    if (m_capturing || !m_clock)
        return;
    // Blocks a second capture from here on, so each path below has to reset it, directly or
    // through saveFix.
    setCapturing(true);
    run(locate(m_geolocation, *m_clock), [this](const Located& located) {
        if (!located.position) {
            say(located.error, SnackBarTone::error);
            setCapturing(false);
            return;
        }
        saveFix(*located.position);
    }, [this](const QString&) {
        say(couldNotLocate, SnackBarTone::error);
        setCapturing(false);
    });
}

void AttendanceSettingsBodyModel::saveFix(const GeoPosition& position)
{
    // The switch and radius as they stand now: a change made while the fix was awaited stays.
    const AttendanceSettingsModel located =
        settings().copyWith({.storeLatitude = position.latitude, .storeLongitude = position.longitude});
    // Called with false as well: the capture ends either way, but the success text needs a write
    // that went through.
    save(QStringLiteral("saveLocation"), located, [this, position](bool through) {
        if (through)
            say(QStringLiteral("Store location saved: ") + degrees(position.latitude) + QStringLiteral(", ")
                    + degrees(position.longitude),
                SnackBarTone::success);
        setCapturing(false);
    });
}

bool AttendanceSettingsBodyModel::saving() const
{
    // These are the names passed to save. A further one must be added here, or its write would not
    // count as saving.
    return isRunning(QStringLiteral("save")) || isRunning(QStringLiteral("saveLocation"));
}

void AttendanceSettingsBodyModel::setCapturing(bool capturing)
{
    if (m_capturing == capturing)
        return;
    // Set before the signal, because captureLabel reads it when the page asks again.
    m_capturing = capturing;
    emit flagsChanged();
}
