#include "router/app_routes.h"

namespace AppRoutes {
namespace {

using Args = QVariantMap;

// A query value as the screen receives it: absent stays absent.
void putQuery(Args& args, const RouteState& state, const QString& key)
{
    const QString value = state.queryValue(key);
    if (!value.isNull())
        args.insert(key, value);
}

RouteEntry::Builder with(const QString& screen, Args args)
{
    return [screen, args](const RouteState&) { return RouteScreen{screen, args}; };
}

RouteEntry::Builder withParameter(const QString& screen, const QString& parameter, const QString& argument)
{
    return [screen, parameter, argument](const RouteState& state) {
        return RouteScreen{screen, {{argument, state.parameter(parameter)}}};
    };
}

QList<RouteEntry> storeShellRoutes()
{
    using R = RouteEntry;
    return {
        R::quiet("/billing", "BillingScreen"),
        R::quiet("/khata", "KhataWebScreen"),
        R::quiet("/products", "ProductsWebScreen").withChildren({
            R::redirect(":id", [](const RouteState& s) { return "/product/" + s.parameter("id"); }),
        }),
        R::quiet("/dashboard", "DashboardWebScreen"),
        R::quiet("/bills", "BillsHistoryScreen"),
        R::quiet("/qr-menu", "QrMenuScreen"),
        R::quiet("/tables", "TablesScreen"),
        R::quiet("/orders", "OrdersScreen"),
        R::plain("/orders/new", "NewOrderScreen", [](const RouteState& s) {
            Args args;
            for (const char* key : {"tableId", "tableName", "orderId", "orderNumber"})
                putQuery(args, s, QString::fromLatin1(key));
            return RouteScreen{"NewOrderScreen", args};
        }),
        R::quiet("/kitchen", "KitchenDisplayScreen"),
        R::quiet("/staff", "StaffScreen"),
        R::quiet("/my-profile", "MyProfileScreen"),
        R::quiet("/attendance", "AttendanceScreen"),
        R::quiet("/my-attendance", "MyAttendanceScreen"),
        R::quiet("/cleanliness", "CleanlinessScreen"),
        R::quiet("/members", "MembersScreen"),
        R::plain("/members/permissions", "MemberPermissionsScreen", [](const RouteState& s) {
            if (!s.extra.isValid() || s.extra.isNull())
                return RouteScreen{"MembersScreen", {}};
            return RouteScreen{"MemberPermissionsScreen", {{"member", s.extra}}};
        }),
        R::quiet("/permissions", "PermissionsOverviewScreen"),
        R::quiet("/ingredients", "IngredientsScreen"),
        R::quiet("/combos", "ComboBuilderScreen"),
        R::quiet("/daily-specials", "DailySpecialsScreen"),
        R::quiet("/vendors", "VendorsScreen"),
        R::quiet("/wastage", "WastageScreen"),
        R::redirect("/coupons", QStringLiteral("/offers")),
        R::quiet("/offers", "OffersLoyaltyScreen"),
        R::quiet("/events", "EventsScreen"),
        R::quiet("/feedback", "FeedbackScreen"),
        R::quiet("/feedback-dashboard", "FeedbackDashboardScreen"),
        R::quiet("/reports", "AdvancedReportsScreen"),
        R::quiet("/gst-export", "GstExportScreen", with("GstExportScreen", {{"embedded", false}})),
        R::quiet("/reports/menu-performance", "MenuPerformanceScreen"),
        R::quiet("/reports/weekly", "WeeklyReportScreen"),
        R::quiet("/reports/pnl", "PnlReportScreen"),
        R::quiet("/reports/peak-hours", "PeakHoursScreen"),
        R::quiet("/reports/item-sales", "ItemSalesScreen"),
        R::quiet("/reports/comparative", "ComparativeScreen"),
        R::quiet("/reports/feedback", "FeedbackReportScreen"),
        R::quiet("/licenses", "LicensesScreen"),
        R::quiet("/equipment", "EquipmentScreen"),
        R::quiet("/complaints", "ComplaintsScreen"),
        R::plain("/orders/:id", "OrderDetailScreen", [](const RouteState& s) {
            Args args{{"orderId", s.parameter("id")}};
            putQuery(args, s, QStringLiteral("tableId"));
            return RouteScreen{"OrderDetailScreen", args};
        }),
        R::plain("/orders/:id/bill", "OrderBillingScreen", [](const RouteState& s) {
            return RouteScreen{"OrderBillingScreen", {{"orderId", s.parameter("id")}}};
        }),
        R::plain("/notifications", "NotificationsScreen"),
        R::plain("/support", "MyTicketsScreen"),
        R::plain("/support/:id", "TicketChatScreen", [](const RouteState& s) {
            return RouteScreen{"TicketChatScreen", {{"ticketId", s.parameter("id")}}};
        }),
        R::plain("/shifts", "ShiftScheduleScreen", [](const RouteState& s) {
            Args args{{"personalView", false}};
            const QVariantMap extra = s.extra.toMap();
            if (s.extra.typeId() == QMetaType::QVariantMap && extra.contains("staffId"))
                args.insert("staffId", extra.value("staffId"));
            return RouteScreen{"ShiftScheduleScreen", args};
        }),
        R::plain("/cash-register", "CashRegisterScreen", with("CashRegisterScreen", {{"fromNavigation", true}})),
        R::plain("/staff/attendance-detail", "StaffAttendanceCorrectionView", [](const RouteState& s) {
            // Only in-app navigation carries the staff member; without all four texts the
            // correction view has nobody to correct and the staff list stands in for it.
            const QVariantMap extra = s.extra.toMap();
            const QStringList keys{"staffId", "staffName", "staffEmail", "staffRole"};
            Args args;
            for (const QString& key : keys) {
                if (!extra.contains(key))
                    return RouteScreen{"StaffScreen", {}};
                args.insert(key, extra.value(key).toString());
            }
            return RouteScreen{"StaffAttendanceCorrectionView", args};
        }),
    };
}

QList<RouteEntry> operatorShellRoutes()
{
    using R = RouteEntry;
    return {
        R::quiet("/super-admin", "SuperAdminDashboardScreen"),
        R::quiet("/super-admin/users", "UsersListScreen"),
        R::quiet("/super-admin/users/:id", "UserDetailScreen", withParameter("UserDetailScreen", "id", "accountId")),
        R::quiet("/super-admin/analytics", "AnalyticsScreen"),
        R::quiet("/super-admin/errors", "ErrorsScreen"),
        R::quiet("/super-admin/performance", "PerformanceScreen"),
        R::quiet("/super-admin/user-costs", "UserCostsScreen"),
        R::quiet("/super-admin/manage-admins", "ManageAdminsScreen"),
        R::quiet("/super-admin/notifications", "NotificationsAdminScreen"),
        R::quiet("/super-admin/support", "SupportAdminScreen"),
        R::quiet("/super-admin/nps", "NpsScreen"),
        R::quiet("/super-admin/image-library", "ImageLibraryScreen"),
    };
}

QList<RouteEntry> build()
{
    using R = RouteEntry;
    return {
        R::plain("/loading", "LoadingGuard"),
        R::plain("/demo", "LoginScreen", with("LoginScreen", {{"demo", true}})),
        R::plain("/login", "LoginScreen", with("LoginScreen", {{"demo", false}})),
        R::plain("/register", "WindowsBrowserOnboarding", with("WindowsBrowserOnboarding", {{"registration", true}})),
        R::plain("/forgot-password", "ForgotPasswordScreen"),
        R::plain("/desktop-login", "DesktopLoginBridgeScreen", [](const RouteState& s) {
            Args args;
            for (const char* key : {"code", "nonce", "uid", "phone"})
                putQuery(args, s, QString::fromLatin1(key));
            args.insert("registration", s.queryValue("intent") == QStringLiteral("register"));
            return RouteScreen{"DesktopLoginBridgeScreen", args};
        }),
        R::plain("/shop-setup", "WindowsBrowserOnboarding", with("WindowsBrowserOnboarding", {{"registration", false}})),
        R::plain("/verify-email", "WindowsBrowserOnboarding", with("WindowsBrowserOnboarding", {{"registration", false}})),
        R::plain("/hotels", "HotelSelectorScreen", [](const RouteState& s) {
            return RouteScreen{"HotelSelectorScreen", {{"autoOpen", s.queryValue("auto") == QStringLiteral("1")}}};
        }),
        R::shell(storeShell, storeShellRoutes()),
        R::plain("/staff-login", "StaffLoginScreen"),
        R::plain("/table-layout", "TableLayoutEditor"),
        R::plain("/menu/:hotelId", "CustomerMenuScreen", [](const RouteState& s) {
            const QString hotelId = s.parameter("hotelId");
            // The demo restaurant's public link, as the demo's menu links write it.
            if (hotelId == QStringLiteral("demo_restaurant") && s.queryValue("demo") == QStringLiteral("true"))
                return RouteScreen{"DemoCustomerMenuScreen", {{"template", s.queryValue("template")}}};
            Args args{{"hotelId", hotelId}, {"preview", false}};
            putQuery(args, s, QStringLiteral("restaurant"));
            return RouteScreen{"CustomerMenuScreen", args};
        }),
        R::plain("/order/:hotelId", "CustomerOrderScreen", withParameter("CustomerOrderScreen", "hotelId", "hotelId")),
        R::plain("/rate/:hotelId", "CustomerFeedbackScreen", [](const RouteState& s) {
            Args args{{"hotelId", s.parameter("hotelId")}};
            putQuery(args, s, QStringLiteral("restaurant"));
            return RouteScreen{"CustomerFeedbackScreen", args};
        }),
        R::plain("/reserve/:hotelId", "CustomerReservationScreen", withParameter("CustomerReservationScreen", "hotelId", "hotelId")),
        R::plain("/menu/:hotelId/order/:orderId/status", "OrderStatusScreen", [](const RouteState& s) {
            return RouteScreen{"OrderStatusScreen", {{"hotelId", s.parameter("hotelId")}, {"orderId", s.parameter("orderId")}}};
        }),
        R::quiet("/settings/attendance", "SettingsWebScreen", with("SettingsWebScreen", {{"tab", "attendance"}})),
        R::quiet("/settings/:tab", "SettingsWebScreen", [](const RouteState& s) {
            const QString tab = s.parameter("tab");
            return RouteScreen{"SettingsWebScreen", {{"tab", tab.isEmpty() ? QStringLiteral("general") : tab}}};
        }),
        R::plain("/customer/:id", "CustomerDetailScreen", withParameter("CustomerDetailScreen", "id", "customerId")),
        R::plain("/product/:id", "ProductDetailScreen", withParameter("ProductDetailScreen", "id", "productId")),
        R::redirect("/settings", QStringLiteral("/settings/general")),
        R::redirect("/super-admin/login", QStringLiteral("/login")),
        R::shell(operatorShell, operatorShellRoutes()),
        R::plain("/super-admin/support/:id", "AdminChatScreen", withParameter("AdminChatScreen", "id", "ticketId")),
    };
}

}

const QList<RouteEntry>& table()
{
    static const QList<RouteEntry> routes = build();
    return routes;
}

}
