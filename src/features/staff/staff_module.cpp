#include "features/staff/staff_module.h"

#include "core/providers/provider_scope.h"

using R = RouteEntry;

StaffModule::StaffModule(CoreServices services)
    : m_demoLinks(services.database, services.clock),
      m_staff(services.database, services.activeStore, services.guard, m_demoLinks),
      m_pinAttempts(services.device, services.clock),
      m_loginVerifier(m_staff, m_pinAttempts),
      m_loggedInStaff(LoggedInStaffNotifier::Services{services.database, services.activeStore, services.storage,
                                                      services.providers, m_staff, m_demoSession}),
      m_attendanceSettings(services.database),
      m_location(services.geolocation),
      m_attendance(AttendanceService::Services{services.database, services.activeStore, services.guard, services.clock,
                                               m_location, m_attendanceSettings}),
      m_providers(services.providers)
{
}

MyAttendanceRangeProvider& StaffModule::myAttendanceRange()
{
    if (!m_myAttendanceRange)
        m_myAttendanceRange = m_providers.watch<MyAttendanceRangeProvider>();
    return *m_myAttendanceRange;
}

QList<ScreenDescriptor> StaffModule::screens()
{
    const QString staff = QStringLiteral("/staff");
    return {
        {.screen = "StaffScreen",
         .routes = {R::quiet(staff, "StaffScreen")},
         .shell = Shells::store,
         .order = 110,
         .panel = PanelLink{8, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "badge", "Staff", 6},
         .crumb = Crumb{"Staff"}},
        {.screen = "MyProfileScreen",
         .routes = {R::quiet("/my-profile", "MyProfileScreen")},
         .shell = Shells::store,
         .order = 120,
         .panel = PanelLink{9},
         .crumb = Crumb{"My Profile"}},
        {.screen = "AttendanceScreen",
         .component = "qrc:/qt/qml/features/staff/screens/AttendanceScreen.qml",
         .routes = {R::quiet("/attendance", "AttendanceScreen")},
         .shell = Shells::store,
         .order = 130,
         .panel = PanelLink{9, PanelLink::Opens::Owner},
         .crumb = Crumb{"My Profile"}},
        {.screen = "MyAttendanceScreen",
         .component = "qrc:/qt/qml/features/staff/screens/MyAttendanceScreen.qml",
         .routes = {R::quiet("/my-attendance", "MyAttendanceScreen")},
         .shell = Shells::store,
         .order = 140,
         .panel = PanelLink{9, PanelLink::Opens::NotOwner},
         .nav = NavEntry{NavEntry::Group::Panels, "schedule", "My Profile", 7},
         .crumb = Crumb{"My Profile"}},
        {.screen = "ShiftScheduleScreen",
         .routes = {R::plain("/shifts", "ShiftScheduleScreen",
                             [](const RouteState& s) {
                                 QVariantMap args{{"personalView", false}};
                                 const QVariantMap extra = s.extra.toMap();
                                 if (s.extra.typeId() == QMetaType::QVariantMap && extra.contains("staffId"))
                                     args.insert("staffId", extra.value("staffId"));
                                 return RouteScreen{"ShiftScheduleScreen", args};
                             })},
         .shell = Shells::store,
         .order = 460,
         .permissionModule = staff,
         .panel = PanelLink{8},
         .crumb = Crumb{"Shift Schedule", Crumb::Match::Below}},
        {.screen = "CashRegisterScreen",
         .routes = {R::plain("/cash-register", "CashRegisterScreen",
                             [](const RouteState&) {
                                 return RouteScreen{"CashRegisterScreen", {{"fromNavigation", true}}};
                             })},
         .shell = Shells::store,
         .order = 470,
         .panel = PanelLink{PanelLink::cashRegister},
         .nav = NavEntry{NavEntry::Group::Till, "point_of_sale", "Cash Register", 0, true},
         .crumb = Crumb{"Cash Register", Crumb::Match::Below}},
        {.screen = "StaffAttendanceCorrectionView",
         .component = "qrc:/qt/qml/features/staff/screens/StaffAttendanceCorrectionView.qml",
         .routes = {R::plain("/staff/attendance-detail", "StaffAttendanceCorrectionView",
                             [](const RouteState& s) {
                                 // Only in-app navigation carries the staff member; without all four
                                 // texts the correction view has nobody to correct and the staff list
                                 // stands in for it.
                                 const QVariantMap extra = s.extra.toMap();
                                 const QStringList keys{"staffId", "staffName", "staffEmail", "staffRole"};
                                 QVariantMap args;
                                 for (const QString& key : keys) {
                                     if (!extra.contains(key))
                                         return RouteScreen{"StaffScreen", {}};
                                     args.insert(key, extra.value(key).toString());
                                 }
                                 return RouteScreen{"StaffAttendanceCorrectionView", args};
                             })},
         .shell = Shells::store,
         .order = 480,
         .permissionModule = staff},
        {.screen = "StaffLoginScreen",
         .component = "qrc:/qt/qml/features/staff/screens/StaffLoginScreen.qml",
         .routes = {R::plain("/staff-login", "StaffLoginScreen")},
         .order = 90},
    };
}
