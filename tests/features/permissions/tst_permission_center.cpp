/*
 * Checks the permission rules as plain functions, with no database or signed-in user. A table row
 * names a principal, principal() turns the name into an owner flag plus an optional member and
 * staff record, and the test passes these to PermissionCenter and compares the answer. The tables
 * cover role defaults, single actions, whole route states, home routes, navigation entries and
 * refusal texts. The screen catalogue has to be installed before any of them runs, because routes
 * are matched to permission modules through it.
 */
#include "domain/permissions/permission_policy.h"
#include "domain/permissions/store_member.h"
#include "features/permissions/services/permission_center.h"
#include "models/staff_model.h"
#include "permission_test_support.h"
#include "app/feature_modules.h"
#include "core/modules/screen_catalog.h"

#include <QTest>

// Lets Qt's meta-type system carry StaffRole in a test data column. It specialises a Qt template,
// so it stands outside the unnamed namespace below.
Q_DECLARE_METATYPE(StaffRole)

namespace {

// Shared action lists for the permission maps below. The words are the stored names of the
// actions, so "delete" is written without the underscore of the enumerator delete_.
const QStringList allActions{"view", "create", "update", "delete"};
const QStringList viewCreate{"view", "create"};
const QStringList viewUpdate{"view", "update"};
const QStringList viewOnly{"view"};

// The defaults describe an active member judged by role alone, so a principal spells out only what
// differs. The custom maps are left unset, which is not the same as setting an empty one.
StoreMember centerMember(StoreRole role, PermissionMode mode = PermissionMode::roleOnly,
                   MemberStatus status = MemberStatus::active)
{
    StoreMember m;
    m.uid = "m1";
    m.role = role;
    m.permissionMode = mode;
    m.status = status;
    return m;
}

// Staff records carry a plain active flag where members have a status, so "inactive waiter" is the
// staff counterpart of "disabled cashier".
StaffModel staff(StaffRole role, PermissionMode mode = PermissionMode::roleOnly, bool active = true)
{
    StaffModel s;
    s.id = "s1";
    s.name = "Ravi";
    s.role = role;
    s.permissionMode = mode;
    s.isActive = active;
    return s;
}

// The principals the tables below name.
struct Principal
{
    bool isOwner = false;
    std::optional<StoreMember> member;
    std::optional<StaffModel> staff;

    // Gives a null pointer when there is no record, which is how the permission functions are told
    // so. The pointer leads into this Principal, so the object must outlive the call; the tests
    // keep it in a local variable.
    const StoreMember* memberPtr() const { return member ? &*member : nullptr; }
    const StaffModel* staffPtr() const { return staff ? &*staff : nullptr; }
};

// Builds each principal from its name so that table rows stay readable. The owner flag and the
// records are independent: "owner with waiter session" sets the flag and a staff record together
// to test which one decides.
Principal principal(const QString& name)
{
    Principal p;
    if (name == "owner") {
        p.isOwner = true;
    } else if (name == "owner with waiter session") {
        p.isOwner = true;
        p.staff = staff(StaffRole::waiter);
    } else if (name == "waiter") {
        p.staff = staff(StaffRole::waiter);
    } else if (name == "inactive waiter") {
        p.staff = staff(StaffRole::waiter, PermissionMode::roleOnly, false);
    } else if (name == "blank staff") {
        // Custom mode with a map that is set but empty leaves this person no rights at all.
        // homeRoutes uses it to reach the fallback page for staff.
        p.staff = staff(StaffRole::waiter, PermissionMode::customOnly);
        p.staff->customPermissions = PermissionMap{};
    } else if (name == "chef") {
        p.staff = staff(StaffRole::chef);
    } else if (name == "cashier staff") {
        p.staff = staff(StaffRole::cashier);
    } else if (name == "manager") {
        p.member = centerMember(StoreRole::manager);
    } else if (name == "manager legacy") {
        // This and "manager stored" differ only in the plain permissions map. Leaving it unset
        // brings in the role defaults for "/settings/hardware"; setting it, even to billing alone,
        // means the maps are taken at their word.
        p.member = centerMember(StoreRole::manager, PermissionMode::customOnly);
        p.member->customPermissions = PermissionMap{{"/billing", viewOnly}};
    } else if (name == "manager stored") {
        p.member = centerMember(StoreRole::manager, PermissionMode::customOnly);
        p.member->customPermissions = PermissionMap{{"/billing", viewOnly}};
        p.member->permissions = PermissionMap{{"/billing", viewOnly}};
    } else if (name == "accountant") {
        p.member = centerMember(StoreRole::accountant);
    } else if (name == "staff member") {
        p.member = centerMember(StoreRole::staff);
    } else if (name == "custom minimal") {
        // Custom mode with no map set at all. Unlike "blank staff" it still gets a small base: the
        // tables expect it to create on "/my-attendance" and to land there.
        p.member = centerMember(StoreRole::custom, PermissionMode::customOnly);
    } else if (name == "invited cashier") {
        p.member = centerMember(StoreRole::cashier, PermissionMode::roleOnly, MemberStatus::invited);
    } else if (name == "disabled cashier") {
        p.member = centerMember(StoreRole::cashier, PermissionMode::roleOnly, MemberStatus::disabled);
    } else if (name == "owner member") {
        // The empty custom map would grant nothing, so the cleanliness rows that pass for this
        // principal show that the owner role itself opens that page.
        p.member = centerMember(StoreRole::owner, PermissionMode::customOnly);
        p.member->customPermissions = PermissionMap{};
    } else if (name == "invited owner member") {
        p.member = centerMember(StoreRole::owner, PermissionMode::customOnly, MemberStatus::invited);
    } else if (name != "nobody") {
        // A misspelt name stops the whole run. Without this it would yield an empty principal, and
        // rows expecting a refusal would pass for the wrong reason.
        qFatal("unknown principal %s", qPrintable(name));
    }
    return p;
}

}

class TestPermissionCenter : public QObject
{
    Q_OBJECT
private slots:
    // The routes fold onto permission modules by the catalogue the app hands in as it starts.
    void initTestCase() { ScreenCatalog::install(FeatureModules::screens()); }

    // Each row gives the complete map for a role, so a route added to or dropped from the defaults
    // fails the test as surely as a changed action.
    void staffRoleDefaults_data()
    {
        QTest::addColumn<StaffRole>("role");
        QTest::addColumn<PermissionMap>("expected");
        QTest::newRow("waiter") << StaffRole::waiter
                                << PermissionMap{{"/tables", viewUpdate}, {"/kitchen", viewOnly}, {"/my-attendance", viewCreate},
                                                 {"/feedback", viewOnly}, {"/cleanliness", viewCreate}};
        QTest::newRow("chef") << StaffRole::chef
                              << PermissionMap{{"/kitchen", viewUpdate}, {"/my-attendance", viewCreate},
                                               {"/wastage", viewCreate}, {"/cleanliness", viewCreate}};
        // A staff manager must have the same rights as a member with the manager role. The row
        // compares the two functions instead of repeating the map, so it does not check the
        // content itself.
        QTest::newRow("manager") << StaffRole::manager
                                 << PermissionPolicy::memberRoleDefaults(StoreRole::manager);
        QTest::newRow("cashier")
            << StaffRole::cashier
            << PermissionMap{{"/billing", allActions}, {"/khata", allActions},
                             {"/cash-register", {"view", "create", "update"}}, {"/bills", viewCreate},
                             {"/tables", viewOnly}, {"/my-attendance", viewCreate}, {"/cleanliness", viewCreate}};
    }

    void staffRoleDefaults()
    {
        QFETCH(StaffRole, role);
        QFETCH(PermissionMap, expected);
        QCOMPARE(PermissionPolicy::staffRoleDefaults(role), expected);
    }

    void decides_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("route");
        // "canView" and "view" are different checks: the first calls canView(), the second asks
        // hasAction() for the view action.
        QTest::addColumn<QString>("action");   // "canView" for the view check
        QTest::addColumn<bool>("allowed");
        auto row = [](const char* who, const char* route, const char* action, bool allowed) {
            QTest::addRow("%s %s %s", who, action, route) << who << route << action << allowed;
        };
        row("owner", "/products", "delete", true);
        row("owner", "/members", "canView", true);
        row("nobody", "/billing", "canView", false);
        // Notifications are open to someone with no record at all, as support is further down to
        // an inactive or disabled person. Billing in the row above is not.
        row("nobody", "/notifications", "canView", true);
        // The staff session decides, except on the owner-only settings pages.
        row("owner with waiter session", "/products", "canView", false);
        row("owner with waiter session", "/products", "delete", false);
        row("owner with waiter session", "/tables", "update", true);
        // The owner flag is passed in as true next to the staff record, and the settings pages
        // follow the flag. The guard's own test expects a refusal for such a session because the
        // flag is cleared there before the rules are asked.
        row("owner with waiter session", "/settings", "canView", true);
        row("owner with waiter session", "/settings/theme", "update", true);
        row("waiter", "/settings", "canView", false);
        row("waiter", "/settings/general", "view", false);
        // Table update lets a waiter open orders, not delete them.
        row("waiter", "/orders/new", "create", true);
        row("waiter", "/orders/new", "delete", false);
        row("waiter", "/orders/o1", "update", true);
        // Only the order pages derive create from table update. On "/tables" itself the waiter has
        // view and update, so create stays refused.
        row("waiter", "/tables", "create", false);
        row("waiter", "/cleanliness", "create", true);
        row("waiter", "/cleanliness", "update", false);
        row("inactive waiter", "/tables", "canView", false);
        row("inactive waiter", "/cleanliness", "create", false);
        row("inactive waiter", "/support/ticket-1", "canView", true);
        // Cleanliness checks are never changed or removed, not even by the owner.
        row("owner", "/cleanliness", "update", false);
        row("owner", "/cleanliness", "delete", false);
        row("owner", "/cleanliness", "create", true);
        row("owner member", "/cleanliness", "canView", true);
        row("owner member", "/cleanliness", "create", true);
        row("owner member", "/cleanliness", "delete", false);
        // Same role as the rows above, but the invitation has not been accepted: the status is
        // weighed before the owner role can open the page.
        row("invited owner member", "/cleanliness", "canView", false);
        row("manager", "/cleanliness", "create", true);
        row("accountant", "/cleanliness", "canView", false);
        row("invited cashier", "/billing", "canView", false);
        row("invited cashier", "/billing", "create", false);
        row("invited cashier", "/notifications", "canView", true);
        row("disabled cashier", "/khata", "update", false);
        row("disabled cashier", "/support", "canView", true);
        // Settings: the owner flag only; hardware follows the maps, with role defaults for
        // records that never stored a plain map.
        row("manager", "/settings/theme", "canView", false);
        row("manager", "/settings", "canView", false);
        row("manager", "/settings/hardware", "update", true);
        row("manager legacy", "/settings/hardware", "canView", true);
        row("manager legacy", "/settings/hardware", "update", true);
        row("manager stored", "/settings/hardware", "canView", false);
        // Role defaults fill in for the hardware page alone. Elsewhere the custom map rules, and
        // it lists only "/billing", so a manager's usual access to products is gone.
        row("manager legacy", "/products", "canView", false);
        row("staff member", "/orders", "canView", true);
        // This member can see tables but not update them, so the order page opens for viewing
        // while create is refused. The waiter, who can update tables, may create.
        row("staff member", "/orders", "create", false);
        row("custom minimal", "/billing", "canView", false);
        row("custom minimal", "/my-attendance", "create", true);
        row("cashier staff", "/khata", "delete", true);
        row("chef", "/reports/pnl", "canView", false);
    }

    void decides()
    {
        QFETCH(QString, who);
        QFETCH(QString, route);
        QFETCH(QString, action);
        QFETCH(bool, allowed);
        const Principal p = principal(who);
        if (action == "canView") {
            QCOMPARE(PermissionCenter::canView(p.isOwner, route, p.memberPtr(), p.staffPtr()), allowed);
            return;
        }
        std::optional<PermissionAction> parsed;
        // Finds the enumerator by its stored name. A misspelt action in a row leaves parsed empty
        // and fails at QVERIFY, so it is not mistaken for a denied action.
        for (PermissionAction a : allPermissionActions()) {
            if (enumName(a) == action)
                parsed = a;
        }
        QVERIFY(parsed);
        QCOMPARE(PermissionCenter::hasAction(*parsed, p.isOwner, route, p.memberPtr(), p.staffPtr()),
                 allowed);
    }

    // The flags after the first run view, create, update, delete. The waiter on "/tables" shows
    // it: view and update are true, create and delete false. On "/orders/o1" create turns true as
    // well, derived from table update.
    void routeStates_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("route");
        QTest::addColumn<RoutePermissionState>("expected");
        const auto none = RoutePermissionState::deniedAll();
        const auto every = RoutePermissionState::allowedAll();
        // Until the permissions are loaded the answer is unresolved for everyone, the owner
        // included, so a caller can tell waiting from a denial.
        QTest::newRow("not ready owner") << "owner" << false << "/billing"
                                         << RoutePermissionState::unresolved();
        QTest::newRow("not ready waiter") << "waiter" << false << "/tables"
                                          << RoutePermissionState::unresolved();
        QTest::newRow("owner") << "owner" << true << "/members" << every;
        QTest::newRow("owner cleanliness") << "owner" << true << "/cleanliness"
                                           << RoutePermissionState{true, true, true, false, false};
        QTest::newRow("no member") << "nobody" << true << "/billing" << none;
        QTest::newRow("cashier billing") << "cashier staff" << true << "/billing" << every;
        QTest::newRow("waiter tables") << "owner with waiter session" << true << "/tables"
                                       << RoutePermissionState{true, true, false, true, false};
        QTest::newRow("waiter orders") << "waiter" << true << "/orders/o1"
                                       << RoutePermissionState{true, true, true, true, false};
        QTest::newRow("manager settings") << "manager" << true << "/settings/theme" << none;
        QTest::newRow("accountant bills") << "accountant" << true << "/bills"
                                          << RoutePermissionState{true, true, true, false, false};
        QTest::newRow("invited") << "invited cashier" << true << "/billing" << none;
    }

    void routeStates()
    {
        QFETCH(QString, who);
        QFETCH(bool, ready);
        QFETCH(QString, route);
        QFETCH(RoutePermissionState, expected);
        const Principal p = principal(who);
        // This function takes the staff record before the member record, the reverse of canView()
        // and hasAction(). The two pointer types differ, so a swapped call does not compile.
        QCOMPARE(PermissionCenter::resolveRouteState(ready, p.isOwner, route, p.staffPtr(), p.memberPtr()),
                 expected);
    }

    // A home route is not proof of access. "nobody" and "invited cashier" are sent to "/billing",
    // although the decides table refuses them that page; it is simply where people without a
    // usable member record land.
    void homeRoutes_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("home");
        QTest::newRow("owner") << "owner" << "/billing";
        QTest::newRow("nobody") << "nobody" << "/billing";
        QTest::newRow("accountant") << "accountant" << "/dashboard";
        QTest::newRow("staff member") << "staff member" << "/orders";
        QTest::newRow("manager") << "manager" << "/billing";
        QTest::newRow("custom minimal") << "custom minimal" << "/my-attendance";
        QTest::newRow("invited cashier") << "invited cashier" << "/billing";
        // The staff session outweighs the owner flag here too: the plain owner starts at
        // "/billing", the same owner with a waiter session at "/tables".
        QTest::newRow("waiter over owner") << "owner with waiter session" << "/tables";
        QTest::newRow("chef") << "chef" << "/kitchen";
        QTest::newRow("cashier staff") << "cashier staff" << "/billing";
        // Staff with no usable rights fall back to "/attendance", not to "/billing" as members do.
        // An inactive record is treated like an empty one.
        QTest::newRow("blank staff") << "blank staff" << "/attendance";
        QTest::newRow("inactive staff") << "inactive waiter" << "/attendance";
    }

    void homeRoutes()
    {
        QFETCH(QString, who);
        QFETCH(QString, home);
        const Principal p = principal(who);
        QCOMPARE(PermissionCenter::homeRoute(p.isOwner, p.memberPtr(), p.staffPtr()), home);
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QList<int>>("indices");
        // The owner sees all ten entries, numbered from 0. The numbers are positions, so inserting
        // or moving a navigation entry shifts the expected lists in this table.
        QTest::newRow("owner") << "owner" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("staff member") << "staff member" << QList<int>{5, 6, 7, 9};
        QTest::newRow("custom minimal") << "custom minimal" << QList<int>{9};
        QTest::newRow("accountant") << "accountant" << QList<int>{0, 1, 3, 4, 9};
        QTest::newRow("waiter over owner") << "owner with waiter session" << QList<int>{5, 6, 7, 9};
        // An invitation that is not yet accepted shows no entries at all, not even the entry 9
        // that every other row has.
        QTest::newRow("invited") << "invited cashier" << QList<int>{};
    }

    void navigation()
    {
        QFETCH(QString, who);
        QFETCH(QList<int>, indices);
        const Principal p = principal(who);
        QCOMPARE(PermissionCenter::visibleNavIndices(p.isOwner, p.memberPtr(), p.staffPtr()), indices);
    }

    void deniedTexts_data()
    {
        QTest::addColumn<QString>("route");
        // The action travels as an int so that -1 can select deniedViewMessage(). This relies on
        // the enumerators not being negative, and the test casts the number back to
        // PermissionAction.
        QTest::addColumn<int>("action");   // -1: the view refusal
        QTest::addColumn<QString>("text");
        QTest::newRow("khata update") << "/khata" << int(PermissionAction::update)
                                      << "You do not have permission to update Khata Ledger.";
        QTest::newRow("orders create") << "/orders" << int(PermissionAction::create)
                                       << "You do not have permission to create Table & Order Management.";
        QTest::newRow("settings view") << "/settings" << -1
                                       << "You do not have permission to view Settings.";
        QTest::newRow("settings tab view") << "/settings/theme" << -1
                                           << "You do not have permission to view Settings.";
        // "/members" has no module name, so the text falls back to the route. Detail routes do
        // resolve: "/product/p1" is reported under its module's name, without the product id.
        QTest::newRow("members update") << "/members" << int(PermissionAction::update)
                                        << "You do not have permission to update /members.";
        QTest::newRow("product delete") << "/product/p1" << int(PermissionAction::delete_)
                                        << "You do not have permission to delete Menu & Ingredient Management.";
        QTest::newRow("reports view") << "/gst-export" << -1
                                      << "You do not have permission to view Reports & Analytics.";
    }

    void deniedTexts()
    {
        QFETCH(QString, route);
        QFETCH(int, action);
        QFETCH(QString, text);
        if (action < 0)
            QCOMPARE(PermissionCenter::deniedViewMessage(route), text);
        else
            QCOMPARE(PermissionCenter::deniedActionMessage(route, PermissionAction(action)), text);
    }
};

// The class has no widgets to show, so the core application is enough.
QTEST_GUILESS_MAIN(TestPermissionCenter)
#include "tst_permission_center.moc"
