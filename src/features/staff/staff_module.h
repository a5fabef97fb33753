#pragma once
#include "core/modules/screen_descriptor.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "features/permissions/services/demo_staff_session.h"
#include "features/settings/services/attendance_settings_service.h"
#include "features/staff/services/attendance_service.h"
#include "features/staff/services/location_service.h"
#include "features/staff/providers/logged_in_staff_notifier.h"
#include "features/staff/providers/my_attendance_range_provider.h"
#include "features/staff/services/pin_attempt_limiter.h"
#include "features/staff/services/staff_login_verifier.h"
#include "features/staff/services/staff_service.h"

class Clock;
class Geolocation;
class KeyValueStore;
class OfflineStorageService;
class ProviderScope;

// The staff feature: staff, attendance, shifts, the cash register and the PIN sign-in. It owns
// the staff service, the PIN sign-in's check, the device's staff session and the demo's staff
// and member pairs.
class StaffModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        Clock& clock;
        KeyValueStore& device;
        const OfflineStorageService& storage;
        ProviderScope& providers;
        // The device's position; none: clock events carry none and a geofence refuses them.
        Geolocation* geolocation;
    };

    explicit StaffModule(CoreServices services);

    static QList<ScreenDescriptor> screens();

    const StaffService& staff() const { return m_staff; }
    // The demo's staff and member pairs, which the member and staff writes go through in a demo.
    DemoStaffLinkService& demoLinks() { return m_demoLinks; }
    const StaffLoginVerifier& loginVerifier() const { return m_loginVerifier; }
    LoggedInStaffNotifier& loggedInStaff() { return m_loggedInStaff; }
    const DemoStaffSession& demoSession() const { return m_demoSession; }
    const AttendanceService& attendance() const { return m_attendance; }
    // The own-attendance page's period, held for the whole run once asked for.
    MyAttendanceRangeProvider& myAttendanceRange();

private:
    DemoStaffLinkService m_demoLinks;
    StaffService m_staff;
    PinAttemptLimiter m_pinAttempts;
    StaffLoginVerifier m_loginVerifier;
    DemoStaffSession m_demoSession;
    LoggedInStaffNotifier m_loggedInStaff;
    // The store's geofence as clock events read it; the settings screens write it.
    AttendanceSettingsService m_attendanceSettings;
    LocationService m_location;
    AttendanceService m_attendance;
    ProviderScope& m_providers;
    ProviderHandle<MyAttendanceRangeProvider> m_myAttendanceRange;
};
