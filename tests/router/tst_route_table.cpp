/*
 * Checks the application's route table through a Router that has no redirect decision, so the
 * redirects seen here come from the table itself. The matching rows follow a location to its final
 * address, pattern, shell, screen and arguments. Further tests send awkward text through an
 * encoded location and pass an extra object along with a navigation. The last test walks the table
 * recursively and compares it with a written list, so adding, moving or changing the kind of a
 * route means editing expectedRows too.
 */
#include "core/routing/route_location.h"
#include "router/app_routes.h"
#include "router/router.h"

#include <QTest>

#include <functional>

namespace {

// Gives the word used at the end of a row in expectedRows, so the two have to agree.
QString kindName(RouteKind kind)
{
    switch (kind) {
    case RouteKind::Plain: return QStringLiteral("plain");
    case RouteKind::Quiet: return QStringLiteral("quiet");
    case RouteKind::Redirect: return QStringLiteral("redirect");
    case RouteKind::Shell: return QStringLiteral("shell");
    }
    // Reached for a value outside the four kinds. The switch has no default, which lets a compiler
    // warn when a new kind is added without a name.
    return QString();
}

// The top-level pages, the store shell's routes, the operator console's: the task pages inside
// the store shell are plain pages and its panels quiet, every page of the console quiet.
QStringList expectedRows()
{
    // Two spaces of indent stand for one level of nesting, and a shell is listed by its screen
    // because it is a frame and not an address. The order counts: "/orders/new" has to come before
    // "/orders/:id", and "/settings/attendance" before "/settings/:tab", or the pattern with a
    // parameter would take the fixed path. The child ":id" under "/products" is written relative
    // to its parent.
    return {
        "/loading plain",
        "/demo plain",
        "/login plain",
        "/register plain",
        "/forgot-password plain",
        "/desktop-login plain",
        "/src/pages/verify-phone.html plain",
        "/shop-setup plain",
        "/verify-email plain",
        "/hotels plain",
        "AppShell shell",
        "  /billing quiet",
        "  /khata quiet",
        "  /products quiet",
        "    :id redirect",
        "  /dashboard quiet",
        "  /bills quiet",
        "  /qr-menu quiet",
        "  /tables quiet",
        "  /orders quiet",
        "  /orders/new plain",
        "  /table-layout plain",
        "  /kitchen quiet",
        "  /staff quiet",
        "  /my-profile quiet",
        "  /attendance quiet",
        "  /my-attendance quiet",
        "  /cleanliness quiet",
        "  /settings/network quiet",
        "  /settings/theme quiet",
        "  /settings/attendance quiet",
        "  /settings/:tab quiet",
        "  /members quiet",
        "  /members/permissions plain",
        "  /permissions quiet",
        "  /ingredients quiet",
        "  /combos quiet",
        "  /daily-specials quiet",
        "  /vendors quiet",
        "  /wastage quiet",
        "  /coupons redirect",
        "  /offers quiet",
        "  /events quiet",
        "  /feedback quiet",
        "  /feedback-dashboard quiet",
        "  /reports quiet",
        "  /gst-export quiet",
        "  /reports/menu-performance quiet",
        "  /reports/weekly quiet",
        "  /reports/pnl quiet",
        "  /reports/peak-hours quiet",
        "  /reports/item-sales quiet",
        "  /reports/comparative quiet",
        "  /reports/feedback quiet",
        "  /licenses quiet",
        "  /equipment quiet",
        "  /complaints quiet",
        "  /orders/:id plain",
        "  /orders/:id/bill plain",
        "  /notifications plain",
        "  /support plain",
        "  /support/:id plain",
        "  /shifts plain",
        "  /cash-register plain",
        "  /cash-register/record plain",
        "  /cash-register/history plain",
        "  /staff/attendance-detail plain",
        "  /staff/permissions plain",
        "  /staff/payroll plain",
        "  /my-attendance/payroll plain",
        "  /my-attendance/shift plain",
        "  /my-attendance/cash-register plain",
        "/staff-login plain",
        "/menu/:hotelId plain",
        "/order/:hotelId plain",
        "/rate/:hotelId plain",
        "/reserve/:hotelId plain",
        "/menu/:hotelId/order/:orderId/status plain",
        "/customer/:id plain",
        "/product/:id plain",
        "/settings redirect",
        "/super-admin/login redirect",
        "AdminShellScreen shell",
        "  /super-admin quiet",
        "  /super-admin/users quiet",
        "  /super-admin/users/:id quiet",
        "  /super-admin/analytics quiet",
        "  /super-admin/errors quiet",
        "  /super-admin/performance quiet",
        "  /super-admin/user-costs quiet",
        "  /super-admin/manage-admins quiet",
        "  /super-admin/notifications quiet",
        "  /super-admin/support quiet",
        "  /super-admin/nps quiet",
        "  /super-admin/image-library quiet",
        "/super-admin/support/:id plain",
    };
}

}  // namespace

// The application's table as data: where each location ends and what it shows.
class TestRouteTable : public QObject
{
    Q_OBJECT
private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("location");
        // The address after the table's redirects; equal to the location where there are none.
        QTest::addColumn<QString>("endsOn");
        // Empty when no route matches. The shell column is empty too in that case, and also for a
        // page that stands outside both shells.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("screen");
        // Compared as a whole map, so a missing query value must leave its key out; an added empty
        // entry would fail the row.
        QTest::addColumn<QVariantMap>("arguments");

        const QString store = AppRoutes::storeShell;
        const QString op = AppRoutes::operatorShell;
        // "new" would also fit the ":id" of "/orders/:id", so this row depends on the table order.
        // The location keeps "T%201" as it was written, while the screen receives the decoded "T
        // 1".
        QTest::newRow("new order is not an order id")
            << "/orders/new?tableId=t1&tableName=T%201" << "/orders/new?tableId=t1&tableName=T%201"
            << "/orders/new" << store << "NewOrderScreen"
            << QVariantMap{{"tableId", "t1"}, {"tableName", "T 1"}};
        // The path parameter "id" reaches the screen as "orderId", next to the "tableId" taken
        // from the query.
        QTest::newRow("order detail") << "/orders/o7?tableId=t2" << "/orders/o7?tableId=t2" << "/orders/:id" << store
                                      << "OrderDetailScreen" << QVariantMap{{"orderId", "o7"}, {"tableId", "t2"}};
        QTest::newRow("order bill") << "/orders/o7/bill" << "/orders/o7/bill" << "/orders/:id/bill" << store
                                    << "OrderBillingScreen" << QVariantMap{{"orderId", "o7"}};
        // The redirect carries the parameter over, from "/products/x" to "/product/x", and leaves
        // the store shell, hence the empty shell column.
        QTest::newRow("products child goes to product page")
            << "/products/x" << "/product/x" << "/product/:id" << "" << "ProductDetailScreen"
            << QVariantMap{{"productId", "x"}};
        QTest::newRow("products list") << "/products" << "/products" << "/products" << store << "ProductsWebScreen"
                                       << QVariantMap{};
        QTest::newRow("coupons are offers") << "/coupons" << "/offers" << "/offers" << store << "OffersLoyaltyScreen"
                                            << QVariantMap{};
        // The bare path has no tab of its own; the redirect supplies "general", which then arrives
        // as the ":tab" parameter.
        QTest::newRow("settings goes to general") << "/settings" << "/settings/general" << "/settings/:tab" << store
                                                  << "SettingsWebScreen" << QVariantMap{{"tab", "general"}};
        QTest::newRow("settings tab") << "/settings/hardware" << "/settings/hardware" << "/settings/:tab" << store
                                      << "SettingsWebScreen" << QVariantMap{{"tab", "hardware"}};
        // Both "/settings/attendance" and "/settings/:tab" fit this path. The screen and the tab
        // argument would look the same either way, so the pattern column is what shows that the
        // fixed route was taken.
        QTest::newRow("attendance settings first") << "/settings/attendance" << "/settings/attendance"
                                                   << "/settings/attendance" << store << "SettingsWebScreen"
                                                   << QVariantMap{{"tab", "attendance"}};
        // One segment more than the support list, and the shell is gone: the list in the next row
        // is shown inside the operator shell, a single ticket without it.
        QTest::newRow("ticket outside operator shell")
            << "/super-admin/support/7" << "/super-admin/support/7" << "/super-admin/support/:id" << ""
            << "AdminChatScreen" << QVariantMap{{"ticketId", "7"}};
        QTest::newRow("operator support list") << "/super-admin/support" << "/super-admin/support"
                                               << "/super-admin/support" << op << "SupportAdminScreen" << QVariantMap{};
        QTest::newRow("operator user") << "/super-admin/users/u1" << "/super-admin/users/u1" << "/super-admin/users/:id"
                                       << op << "UserDetailScreen" << QVariantMap{{"accountId", "u1"}};
        // Ends on "/login" with demo false; "/demo" in the next row shows the same screen with
        // demo true and keeps its own address.
        QTest::newRow("operator login is login") << "/super-admin/login" << "/login" << "/login" << "" << "LoginScreen"
                                                 << QVariantMap{{"demo", false}};
        QTest::newRow("demo login") << "/demo" << "/demo" << "/demo" << "" << "LoginScreen"
                                    << QVariantMap{{"demo", true}};
        // The query "demo=true" picks the demo screen, which is given the template and not the
        // hotel id. The next row has the same id without that query and gets the public menu.
        QTest::newRow("demo menu") << "/menu/demo_restaurant?demo=true&template=cafe"
                                   << "/menu/demo_restaurant?demo=true&template=cafe" << "/menu/:hotelId" << ""
                                   << "DemoCustomerMenuScreen" << QVariantMap{{"template", "cafe"}};
        QTest::newRow("public menu") << "/menu/demo_restaurant?restaurant=Spice" << "/menu/demo_restaurant?restaurant=Spice"
                                     << "/menu/:hotelId" << "" << "CustomerMenuScreen"
                                     << QVariantMap{{"hotelId", "demo_restaurant"}, {"restaurant", "Spice"}, {"preview", false}};
        // The longer pattern must win over "/menu/:hotelId". This screen gets the whole path as
        // one argument and not the separate ids.
        QTest::newRow("order status is not a menu") << "/menu/h1/order/o2/status" << "/menu/h1/order/o2/status"
                                                    << "/menu/:hotelId/order/:orderId/status" << ""
                                                    << "OrderStatusScreen"
                                                    << QVariantMap{{"path", "/menu/h1/order/o2/status"}};
        QTest::newRow("store list auto") << "/hotels?auto=1" << "/hotels?auto=1" << "/hotels" << "" << "HotelSelectorScreen"
                                         << QVariantMap{{"autoOpen", true}};
        // The value has to be "1" to open automatically; having some value for "auto" is not
        // enough, so "yes" gives false.
        QTest::newRow("store list other auto") << "/hotels?auto=yes" << "/hotels?auto=yes" << "/hotels" << ""
                                               << "HotelSelectorScreen" << QVariantMap{{"autoOpen", false}};
        // The intent is turned into the registration flag and is not handed on itself, while the
        // code and the nonce pass through unchanged.
        QTest::newRow("desktop login register") << "/desktop-login?code=c&nonce=n&intent=register"
                                                << "/desktop-login?code=c&nonce=n&intent=register" << "/desktop-login"
                                                << "" << "DesktopLoginBridgeScreen"
                                                << QVariantMap{{"code", "c"}, {"nonce", "n"}, {"registration", true}};
        // With neither code nor nonce in the query, their keys are missing from the map; the flag
        // is present even when false.
        QTest::newRow("desktop login intent is case-sensitive")
            << "/desktop-login?intent=Register" << "/desktop-login?intent=Register" << "/desktop-login" << ""
            << "DesktopLoginBridgeScreen" << QVariantMap{{"registration", false}};
        QTest::newRow("verify e-mail shares onboarding") << "/verify-email" << "/verify-email" << "/verify-email" << ""
                                                         << "WindowsBrowserOnboarding"
                                                         << QVariantMap{{"registration", false}};
        // Opened by address alone there is no member object to show, so the member list stands in.
        // extraObjectReachesTheScreen covers the same path with a member.
        QTest::newRow("members permissions without member") << "/members/permissions" << "/members/permissions"
                                                            << "/members/permissions" << store << "MembersScreen"
                                                            << QVariantMap{};
        QTest::newRow("shifts without staff") << "/shifts" << "/shifts" << "/shifts" << store << "ShiftScheduleScreen"
                                              << QVariantMap{{"personalView", false}};
        // The error text repeats the full location with its query, and the address stays as typed
        // instead of moving to an error page of its own.
        QTest::newRow("unmatched") << "/nowhere/else?x=1" << "/nowhere/else?x=1" << "" << "" << "ErrorPage"
                                   << QVariantMap{{"text", "Page not found: /nowhere/else?x=1"}};
        // A route without children has to match the whole path: "/billing" does not take
        // "/billing/extra" as a longer form of itself.
        QTest::newRow("trailing segment on a leaf") << "/billing/extra" << "/billing/extra" << "" << "" << "ErrorPage"
                                                    << QVariantMap{{"text", "Page not found: /billing/extra"}};
    }

    void matching()
    {
        QFETCH(QString, location);
        QFETCH(QString, endsOn);
        QFETCH(QString, pattern);
        QFETCH(QString, shell);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, arguments);

        // The empty second argument leaves out the sign-in rules, so store and operator pages open
        // here without an account.
        Router router(AppRoutes::table(), {});
        router.go(location);
        // Resolved from the original location and not from where the router ended, so the pattern
        // check shows that resolve follows the table's redirects as well: "/products/x" gives
        // "/product/:id".
        const Router::Resolution resolution = router.resolve(location);
        QCOMPARE(router.location(), endsOn);
        QCOMPARE(resolution.match.pattern, pattern);
        // The shell pointer is null for a page outside a shell, which is turned into the empty
        // string of the data row.
        QCOMPARE(resolution.match.shell ? resolution.match.shell->screen : QString(), shell);
        QCOMPARE(router.currentPage()->screen.screen, screen);
        QCOMPARE(router.currentPage()->screen.arguments, arguments);
    }

    // A location built from outside text reaches the screen with that text whole.
    void builtLocationsCarryTheirValues_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("tableName");
        QTest::newRow("plain") << "o7" << "Table 1";
        // Unencoded, the slash would split the id into two segments and the question mark would
        // start the query; in the table name, "&" would end the value and "#" could begin a
        // fragment.
        QTest::newRow("delimiters") << "o/7?x" << "Patio & Bar = #1";
        // The text already contains "%41", the escape for "A". Encoding has to turn the percent
        // sign itself into "%25", or "o%41" would arrive as "oA".
        QTest::newRow("what looks like an escape") << "o%41" << "50% off %41";
        // A plus sign must come back as a plus sign and not as the space it stands for in form
        // data.
        QTest::newRow("plus and quotes") << "o+7" << "Raj's (new) + Co!*";
        QTest::newRow("beyond ASCII") << "ऑर्डर" << "Café ₹";
    }
    void builtLocationsCarryTheirValues()
    {
        QFETCH(QString, orderId);
        QFETCH(QString, tableName);
        Router router(AppRoutes::table(), {});
        // Goes through the query: with() takes the raw values and full() gives the finished
        // location. Encoding orderId by hand before with() would risk escaping it twice.
        router.go(RouteLocation{QStringLiteral("/orders/new"), {}}
                      .with(QStringLiteral("tableId"), orderId)
                      .with(QStringLiteral("tableName"), tableName)
                      .full());
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("NewOrderScreen"));
        QCOMPARE(router.currentPage()->screen.arguments,
                 (QVariantMap{{"tableId", orderId}, {"tableName", tableName}}));

        // Goes through the path, where the text is joined by hand and so must be encoded first.
        // For "o/7?x" the id has to stay one segment between "/orders/" and "/bill" and be decoded
        // after matching.
        router.go(QStringLiteral("/orders/") + RouteLocation::encoded(orderId) + QStringLiteral("/bill"));
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("OrderBillingScreen"));
        QCOMPARE(router.currentPage()->screen.arguments, (QVariantMap{{"orderId", orderId}}));
    }

    void extraObjectReachesTheScreen()
    {
        Router router(AppRoutes::table(), {});
        const QVariantMap staff{{"staffId", "s1"}, {"staffName", "Asha"}, {"staffEmail", "a@x.in"}, {"staffRole", "chef"}};
        // The second argument travels beside the location and does not appear in it; here the
        // screen receives the map unchanged.
        router.go("/staff/attendance-detail", staff);
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("StaffAttendanceCorrectionView"));
        QCOMPARE(router.currentPage()->screen.arguments, staff);

        // One key is looked up and not the whole map, because this route adds arguments of its
        // own, such as the personalView flag seen in the matching rows.
        router.go("/shifts", QVariantMap{{"staffId", "s9"}});
        QCOMPARE(router.currentPage()->screen.arguments.value("staffId"), QVariant("s9"));

        // An extra object with an id selects the permissions screen, where the same address
        // without one shows the member list.
        router.go("/members/permissions", QVariantMap{{"id", "m1"}});
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("MemberPermissionsScreen"));

        // The route adds fromNavigation to what it is given, so the expected map has one entry
        // more than the extra object.
        router.go("/cash-register", QVariantMap{{"staffId", "s1"}, {"staffName", "Asha"}});
        QCOMPARE(router.currentPage()->screen.arguments,
                 (QVariantMap{{"fromNavigation", true}, {"staffId", "s1"}, {"staffName", "Asha"}}));
        router.go("/cash-register/record");
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("CashRegisterScreen"));

        // The own payroll is read-only whatever the navigation asks; without a person the
        // staff list stands in.
        const QVariantMap payroll{{"staffId", "s1"}, {"staffName", "Asha"}, {"canAdd", true}, {"canEdit", true}};
        // On the staff route canAdd and canEdit pass through as given. The same map is used again
        // for the own payroll, where both must come out false, so the difference lies in the route
        // and not in the input.
        router.go("/staff/payroll", payroll);
        QCOMPARE(router.currentPage()->screen.arguments, payroll);
        router.go("/my-attendance/payroll", payroll);
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("StaffPayrollScreen"));
        QCOMPARE(router.currentPage()->screen.arguments,
                 (QVariantMap{{"staffId", "s1"}, {"staffName", "Asha"}, {"canAdd", false}, {"canEdit", false}}));
        router.go("/staff/payroll");
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("StaffScreen"));
    }

    // The table row by row, in matching order: each route's navigator, path and kind.
    void tableRows()
    {
        // Filled in the order of the table, a parent before its children, which is the order
        // expectedRows is written in.
        QStringList rows;
        // A std::function and not auto, because the lambda calls itself and needs a name it can
        // capture. The captures are by reference, so rows and walk have to live until the walk is
        // over, as they do in this function.
        const std::function<void(const QList<RouteEntry>&, const QString&)> walk = [&](const QList<RouteEntry>& routes,
                                                                                       const QString& indent) {
            for (const RouteEntry& route : routes) {
                // A shell gives its screen name in place of a path. A plain page at the top gives
                // "/login plain", and one level down "/billing" gives "  /billing quiet".
                rows << indent + (route.kind == RouteKind::Shell ? route.screen : route.path) + u' ' + kindName(route.kind);
                walk(route.routes, indent + QStringLiteral("  "));
            }
        };
        walk(AppRoutes::table(), QString());
        // Compares both the content and the order, so two swapped routes fail even if the set of
        // routes is the same. QCOMPARE reports the first row that differs.
        QCOMPARE(rows, expectedRows());
    }
};

// Needs no GUI application, since screens appear here as names and argument maps and are not
// created.
QTEST_GUILESS_MAIN(TestRouteTable)
#include "tst_route_table.moc"
