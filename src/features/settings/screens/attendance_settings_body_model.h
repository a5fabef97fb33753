#pragma once
#include "core/platform/geolocation.h"
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/settings/providers/attendance_settings_provider.h"

#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

class AppDatabase;
class AttendanceSettingsService;
class Clock;
class CurrentHotelIdProvider;

// The Geo-Fence tab: the chosen store's geofence as it is stored (the controls follow the
// live settings, never a copy of their own), its switch and radius saved on a change, and the
// store's position captured through the device's location service.
class AttendanceSettingsBodyModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(bool requireGeoFence READ requireGeoFence NOTIFY settingsChanged)
    Q_PROPERTY(int radius READ radius NOTIFY settingsChanged)
    Q_PROPERTY(int sliderValue READ sliderValue NOTIFY settingsChanged)
    Q_PROPERTY(QString radiusText READ radiusText NOTIFY settingsChanged)
    Q_PROPERTY(bool accuracyWarning READ accuracyWarning NOTIFY settingsChanged)
    Q_PROPERTY(bool hasLocation READ hasLocation NOTIFY settingsChanged)
    Q_PROPERTY(QString locationText READ locationText NOTIFY settingsChanged)
    Q_PROPERTY(bool locationMissing READ locationMissing NOTIFY settingsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY flagsChanged)
    Q_PROPERTY(bool capturing READ capturing NOTIFY flagsChanged)
    Q_PROPERTY(QString captureLabel READ captureLabel NOTIFY flagsChanged)
public:
    static constexpr int minimumRadius = 50;
    static constexpr int maximumRadius = 500;
    static constexpr std::chrono::seconds fixLimit{15};
    static inline const QString demoText = QStringLiteral("Geo-fence settings are read-only in demo mode.");
    static inline const QString couldNotLocate = QStringLiteral("Could not get location. Please try again.");

    explicit AttendanceSettingsBodyModel(QObject* parent = nullptr);
    explicit AttendanceSettingsBodyModel(const ServiceSet& services, QObject* parent = nullptr);

    SnackBarHost* snackBar() { return &m_snackBar; }
    AttendanceSettingsModel settings() const;
    bool requireGeoFence() const { return settings().requireGeoFence; }
    int radius() const { return int(settings().geoFenceRadius); }
    int sliderValue() const;
    QString radiusText() const { return QString::number(radius()) + QStringLiteral("m"); }
    bool accuracyWarning() const { return radius() < minimumRadius; }
    bool hasLocation() const { return settings().hasLocation(); }
    QString locationText() const;
    // On, with no position to measure from: no one could clock in or out.
    bool locationMissing() const { return requireGeoFence() && !hasLocation(); }
    // A save of the switch, the radius or a captured position runs.
    bool saving() const;
    bool capturing() const { return m_capturing; }
    QString captureLabel() const;

    Q_INVOKABLE void setRequireGeoFence(bool on);
    // The slider's value once it is let go: a drag writes once.
    Q_INVOKABLE void setRadius(double metres);
    Q_INVOKABLE void captureStoreLocation();

signals:
    void settingsChanged();
    void flagsChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    void showSettings();
    // Saves through the service as `action`; `done` hears whether the settings went through.
    void save(const QString& action, const AttendanceSettingsModel& settings, std::function<void(bool)> done = {});
    void saveFix(const GeoPosition& position);
    void setCapturing(bool capturing);

    SnackBarHost m_snackBar;
    const AppDatabase* m_database = nullptr;
    const AttendanceSettingsService* m_service = nullptr;
    Geolocation* m_geolocation = nullptr;
    Clock* m_clock = nullptr;
    ProviderHandle<AttendanceSettingsProvider> m_settings;
    ProviderHandle<CurrentHotelIdProvider> m_hotelId;
    bool m_capturing = false;
};
