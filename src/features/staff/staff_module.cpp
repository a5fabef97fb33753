/*
 * Builds the staff feature's services as one group, registers most of them with the app's
 * ServiceSet, and describes the feature's screens as data. The core services read while building,
 * such as AppDatabase and Clock, come out of the same set, so they have to be in it before
 * provide() runs. screens() reads no member state; each descriptor ties one path to a screen, and
 * its route builder turns the navigation's `extra` into the screen's arguments. Where a screen
 * can't work without certain arguments, the builder answers with another screen in its place.
 */
#include "features/staff/staff_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/platform/geolocation.h"
#include "core/platform/key_value_store.h"
#include "core/providers/provider_scope.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "features/permissions/services/demo_staff_session.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/settings/services/attendance_settings_service.h"
#include "features/staff/providers/logged_in_staff_notifier.h"
#include "features/staff/services/cash_register_service.h"
#include "features/staff/services/attendance_service.h"
#include "features/staff/services/location_service.h"
#include "features/staff/services/payroll_service.h"
#include "features/staff/services/shift_service.h"
#include "features/staff/services/pin_attempt_limiter.h"
#include "features/staff/services/staff_login_verifier.h"
#include "features/staff/services/staff_service.h"
#include "features/staff/staff_routes.h"
#include "models/cash_register_model.h"
#include "models/staff_model.h"

using R = RouteEntry;

namespace {

// Only in-app navigation names the person; without them the staff list stands in. The own
// payroll is read-only whatever the navigation asks.
RouteScreen payrollScreen(const RouteState& s, bool own)
{
    // toMap() gives an empty map for a value it can't convert, so reading `extra` is harmless even
    // when the navigation carried nothing.
    const QVariantMap extra = s.extra.toMap();
    // The exact type is asked for as well, because toMap() also converts other containers such as
    // a QVariantHash. Only the presence of the two keys counts, not their content: {staffId: "s1"}
    // alone leads to StaffScreen, while an empty staffName still opens the payroll.
    if (s.extra.typeId() != QMetaType::QVariantMap || !extra.contains("staffId") || !extra.contains("staffName"))
        return RouteScreen{"StaffScreen", {}};
    // A missing canAdd or canEdit reads as an invalid QVariant, whose toBool() is false, so both
    // rights are off unless the navigation grants them. With own false and only canAdd set to
    // true, the screen gets canAdd true and canEdit false; with own true, both are false.
    return RouteScreen{"StaffPayrollScreen",
                       {{"staffId", extra.value("staffId").toString()},
                        {"staffName", extra.value("staffName").toString()},
                        {"canAdd", !own && extra.value("canAdd").toBool()},
                        {"canEdit", !own && extra.value("canEdit").toBool()}}};
}

}  // namespace

// Holds the feature's services by value. C++ initialises members in the order they are declared
// here, whatever order the constructor lists them in, and destroys them in reverse. A service
// passed to another one's constructor therefore has to be declared above it; moving a line can
// hand out an object that isn't built yet.
struct StaffModule::Services
{
    // The shared dependencies come from the set, the feature's own ones from members already
    // built: demoLinks goes into staff, staff and pinAttempts into loginVerifier, staff and
    // demoSession into loggedInStaff, location and attendanceSettings into attendance. Geolocation
    // is the one dependency asked for with find() instead of get().
    explicit Services(const ServiceSet& set)
        : demoLinks(set.get<AppDatabase>(), set.get<Clock>()),
          staff(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<const ModuleMutationGuard>(), demoLinks),
          pinAttempts(set.get<KeyValueStore>(), set.get<Clock>()),
          loginVerifier(StaffLoginVerifier::Services{set.get<AppDatabase>(), set.get<ActiveStoreManager>(),
                                                     set.get<const CloudFunctionHelper>(), staff, pinAttempts}),
          loggedInStaff(LoggedInStaffNotifier::Services{set.get<AppDatabase>(), set.get<ActiveStoreManager>(),
                                                        set.get<OfflineStorageService>(), set.get<ProviderScope>(), staff,
                                                        demoSession}),
          attendanceSettings(set.get<AppDatabase>(), set.get<const ModuleMutationGuard>(), set.get<Clock>()),
          location(set.find<Geolocation>()),
          attendance(AttendanceService::Services{set.get<AppDatabase>(), set.get<ActiveStoreManager>(),
                                                 set.get<const ModuleMutationGuard>(), set.get<Clock>(), location,
                                                 attendanceSettings}),
          registers(CashRegisterService::Services{set.get<AppDatabase>(), set.get<ActiveStoreManager>(),
                                                  set.get<const ModuleMutationGuard>(), set.get<Clock>()}),
          payroll(PayrollService::Services{set.get<AppDatabase>(), set.get<ActiveStoreManager>(),
                                           set.get<const ModuleMutationGuard>(), set.get<Clock>()}),
          shifts(ShiftService::Services{set.get<AppDatabase>(), set.get<ActiveStoreManager>(),
                                        set.get<const ModuleMutationGuard>(), set.get<Clock>()})
    {
    }

    // The demo's staff and member pairs, which the member and staff writes go through in a demo.
    DemoStaffLinkService demoLinks;
    // Needs demoLinks above it, and has to stay above loginVerifier and loggedInStaff, which both
    // take it.
    StaffService staff;
    // Used by loginVerifier alone; provide() doesn't register it, so other features can't get it
    // from the set.
    PinAttemptLimiter pinAttempts;
    StaffLoginVerifier loginVerifier;
    // Default-constructed, which is why the constructor's list doesn't name it. It still has to be
    // declared before loggedInStaff, which receives it.
    DemoStaffSession demoSession;
    LoggedInStaffNotifier loggedInStaff;
    // The store's geofence as clock events read it; the settings workspace shows and saves it.
    AttendanceSettingsService attendanceSettings;
    // Wraps the Geolocation lookup for the clock events. Like pinAttempts it isn't registered;
    // attendance is its one user here.
    LocationService location;
    AttendanceService attendance;
    CashRegisterService registers;
    PayrollService payroll;
    ShiftService shifts;
};

StaffModule::StaffModule() = default;
// Constructor and destructor are defined below Services because the header only declares that
// struct, and the unique_ptr needs the complete type to delete it. Defaulting them in the header
// would not compile wherever Services is incomplete.
StaffModule::~StaffModule() = default;

// Builds the services first and registers them afterwards. A second call would build a new group
// and then destroy the one before it, along with any service still referred to from there.
void StaffModule::provide(ServiceSet& services)
{
    // Every dependency is fetched during this one construction, so nothing of this feature is in
    // the set yet while its own services are being built.
    m_services = std::make_unique<Services>(services);
    services.add(m_services->demoLinks);
    // as_const registers the service under its const type, matching the way it is asked for:
    // StaffClockWidgetModel calls get<const AttendanceService>(). demoLinks and loggedInStaff go
    // in without it, so those who fetch them can also call their non-const methods.
    services.add(std::as_const(m_services->staff));
    services.add(std::as_const(m_services->loginVerifier));
    services.add(m_services->loggedInStaff);
    services.add(std::as_const(m_services->demoSession));
    services.add(std::as_const(m_services->attendance));
    services.add(std::as_const(m_services->attendanceSettings));
    services.add(std::as_const(m_services->registers));
    services.add(std::as_const(m_services->payroll));
    services.add(std::as_const(m_services->shifts));
}

// The shift schedule, cash register and payroll screens are each listed twice: once for the
// store's staff and once under /my-attendance for the person's own data. The two entries share the
// screen name and differ in path, arguments and order; the personal ones carry
// PermissionModules::myAttendance. A change to such a screen's arguments has to be made in both of
// its builders.
QList<ScreenDescriptor> StaffModule::screens() const
{
    return {
        {.screen = "StaffScreen",
         .module = StaffRoutes::module,
         .routes = {R::quiet(StaffRoutes::staff(), "StaffScreen")},
         .shell = Shells::store,
         .order = 110,
         .panel = PanelLink{PanelLink::staff, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "badge", "Staff", 6},
         .crumb = Crumb{"Staff"}},
        {.screen = "MyProfileScreen",
         .module = StaffRoutes::module,
         .routes = {R::quiet(StaffRoutes::myProfile(), "MyProfileScreen")},
         .shell = Shells::store,
         .order = 120,
         .panel = PanelLink{PanelLink::profile},
         .crumb = Crumb{"My Profile"}},
        {.screen = "AttendanceScreen",
         .module = StaffRoutes::module,
         .routes = {R::quiet(StaffRoutes::attendance(), "AttendanceScreen")},
         .shell = Shells::store,
         .order = 130,
         .panel = PanelLink{PanelLink::profile, PanelLink::Opens::Owner},
         .crumb = Crumb{"My Profile"}},
        {.screen = "MyAttendanceScreen",
         .module = StaffRoutes::module,
         .routes = {R::quiet(StaffRoutes::myAttendance(), "MyAttendanceScreen")},
         .shell = Shells::store,
         .order = 140,
         .panel = PanelLink{PanelLink::profile, PanelLink::Opens::NotOwner},
         .nav = NavEntry{NavEntry::Group::Panels, "schedule", "My Profile", 7},
         .crumb = Crumb{"My Profile"}},
        {.screen = "ShiftScheduleScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::shifts(), "ShiftScheduleScreen",
                             [](const RouteState& s) {
                                 // The store-wide schedule; the personal route further down opens
                                 // the same screen with personalView true.
                                 QVariantMap args{{"personalView", false}};
                                 const QVariantMap extra = s.extra.toMap();
                                 // The person is optional here. Without one the staffId key is
                                 // left out altogether, whereas the personal route passes it as an
                                 // empty text.
                                 if (s.extra.typeId() == QMetaType::QVariantMap && extra.contains("staffId"))
                                     args.insert("staffId", extra.value("staffId"));
                                 // The id is handed on as the QVariant it arrived in, not turned
                                 // into text as the other builders do.
                                 return RouteScreen{"ShiftScheduleScreen", args};
                             })},
         .shell = Shells::store,
         .order = 460,
         .permissionModule = PermissionModules::staff,
         .panel = PanelLink{PanelLink::staff},
         .crumb = Crumb{"Shift Schedule", Crumb::Match::Below}},
        {.screen = "CashRegisterScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::cashRegister(), "CashRegisterScreen",
                             [](const RouteState& s) {
                                 // Only in-app navigation names a person; without one the
                                 // overview of every register shows.
                                 QVariantMap args{{"fromNavigation", true}};
                                 const QVariantMap extra = s.extra.toMap();
                                 // staffId alone decides whether a person was named. A staffName
                                 // that is missing beside it becomes an empty text and doesn't
                                 // bring back the overview.
                                 if (s.extra.typeId() == QMetaType::QVariantMap && extra.contains("staffId")) {
                                     args.insert("staffId", extra.value("staffId").toString());
                                     args.insert("staffName", extra.value("staffName").toString());
                                 }
                                 return RouteScreen{"CashRegisterScreen", args};
                             })},
         .shell = Shells::store,
         .order = 470,
         .panel = PanelLink{PanelLink::cashRegister},
         .nav = NavEntry{NavEntry::Group::Till, "point_of_sale", "Cash Register", 0, true},
         .crumb = Crumb{"Cash Register", Crumb::Match::Below}},
        {.screen = "CashRegisterRecordScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::cashRegisterRecord(), "CashRegisterRecordScreen",
                             [](const RouteState& s) {
                                 // The record travels with the tap; without it the overview stands in.
                                 const QVariant reg = s.extra.toMap().value("register");
                                 if (reg.metaType() != QMetaType::fromType<CashRegisterModel>())
                                     return RouteScreen{"CashRegisterScreen", {{"fromNavigation", true}}};
                                 // The record is passed on in its QVariant, so the screen receives
                                 // the model itself and not an id to look up.
                                 return RouteScreen{"CashRegisterRecordScreen", {{"register", reg}}};
                             })},
         .shell = Shells::store,
         .order = 475,
         .permissionModule = PermissionModules::cashRegister},
        {.screen = "CashRegisterHistoryScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::cashRegisterHistory(), "CashRegisterHistoryScreen",
                             [](const RouteState& s) {
                                 // The person travels with the press; without one every register.
                                 return RouteScreen{"CashRegisterHistoryScreen",
                                                    {{"staffId", s.extra.toMap().value("staffId").toString()}}};
                             })},
         .shell = Shells::store,
         .order = 476,
         .permissionModule = PermissionModules::cashRegister},
        {.screen = "StaffAttendanceCorrectionView",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::attendanceDetail(), "StaffAttendanceCorrectionView",
                             [](const RouteState& s) {
                                 // Only in-app navigation carries the staff member; without all four
                                 // texts the correction view has nobody to correct and the staff list
                                 // stands in for it.
                                 const QVariantMap extra = s.extra.toMap();
                                 // All four are required, and the screen's argument names are the
                                 // same as the keys in `extra`, so one list serves for both the
                                 // check and the copy.
                                 const QStringList keys{"staffId", "staffName", "staffEmail", "staffRole"};
                                 QVariantMap args;
                                 for (const QString& key : keys) {
                                     // Returning from inside the loop drops what was collected so
                                     // far. With staffId, staffName and staffEmail present but no
                                     // staffRole, three arguments are already in place when the
                                     // fourth key fails and StaffScreen is returned. Only presence
                                     // is checked, so an empty email passes.
                                     if (!extra.contains(key))
                                         return RouteScreen{"StaffScreen", {}};
                                     args.insert(key, extra.value(key).toString());
                                 }
                                 return RouteScreen{"StaffAttendanceCorrectionView", args};
                             })},
         .shell = Shells::store,
         .order = 480,
         .permissionModule = PermissionModules::staff},
        {.screen = "PermissionManagerScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::permissions(), "PermissionManagerScreen",
                             [](const RouteState& s) {
                                 // The staff record travels with the menu's press; without it
                                 // the staff list stands in.
                                 const QVariant staff = s.extra.toMap().value("staff");
                                 // The same exact type check as for the register record: an absent
                                 // entry and one of the wrong type both lead to the staff list.
                                 if (staff.metaType() != QMetaType::fromType<StaffModel>())
                                     return RouteScreen{"StaffScreen", {}};
                                 return RouteScreen{"PermissionManagerScreen", {{"staff", staff}}};
                             })},
         .shell = Shells::store,
         .order = 485,
         .permissionModule = PermissionModules::staff},
        {.screen = "StaffPayrollScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::payroll(), "StaffPayrollScreen",
                             [](const RouteState& s) { return payrollScreen(s, false); })},
         .shell = Shells::store,
         .order = 490,
         .permissionModule = PermissionModules::staff},
        {.screen = "StaffPayrollScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::myPayroll(), "StaffPayrollScreen",
                             [](const RouteState& s) { return payrollScreen(s, true); })},
         .shell = Shells::store,
         .order = 495,
         .permissionModule = PermissionModules::myAttendance},
        {.screen = "ShiftScheduleScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::myShift(), "ShiftScheduleScreen",
                             [](const RouteState& s) {
                                 // staffId is always among the arguments; it is an empty text when
                                 // the navigation named nobody.
                                 return RouteScreen{"ShiftScheduleScreen",
                                                    {{"staffId", s.extra.toMap().value("staffId").toString()},
                                                     {"personalView", true}}};
                             })},
         .shell = Shells::store,
         .order = 496,
         .permissionModule = PermissionModules::myAttendance},
        {.screen = "CashRegisterScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::myCashRegister(), "CashRegisterScreen",
                             [](const RouteState& s) {
                                 // The own register of the person the own-attendance page names;
                                 // without one, nobody's.
                                 const QVariantMap extra = s.extra.toMap();
                                 // No separate type check is needed, since a value that isn't a
                                 // map converts to an empty one and fails here too. The way back
                                 // is the own-attendance page, not the overview of all registers
                                 // that /cash-register shows without a person.
                                 if (!extra.contains("staffId"))
                                     return RouteScreen{"MyAttendanceScreen", {}};
                                 // Same argument names as the store's register route, so the
                                 // screen can't tell from them which of the two paths opened it.
                                 return RouteScreen{"CashRegisterScreen",
                                                    {{"fromNavigation", true},
                                                     {"staffId", extra.value("staffId").toString()},
                                                     {"staffName", extra.value("staffName").toString()}}};
                             })},
         .shell = Shells::store,
         .order = 497,
         .permissionModule = PermissionModules::myAttendance},
        {.screen = "StaffLoginScreen",
         .module = StaffRoutes::module,
         .routes = {R::plain(StaffRoutes::staffLogin(), "StaffLoginScreen")},
         .order = 90},
    };
}
