// What the shells derive from who is signed in: the owner test, names and role labels, the
// visible panels, the phone's bottom bar and the feature links per principal, and the
// view-model's navigation, page key and activity stamp.
#include "app/app_context_parts.h"
#include "app/feature_modules.h"
#include "core/modules/screen_catalog.h"
#include "core/providers/provider_scope.h"
#include "app/shell/app_shell_model.h"
#include "app/shell/bottom_bar.h"
#include "app/shell/shell_session.h"
#include "router/app_routes.h"
#include "router/router.h"
#include "support/fake_clock.h"
#include "support/fake_shell_sources.h"
#include "support/memory_key_value_store.h"
#include "core/modules/service_set.h"

#include <QTest>

namespace {

const QStringList view{"view"};

StoreMember customMember(const PermissionMap& permissions)
{
    StoreMember m;
    m.uid = "m1";
    m.role = StoreRole::custom;
    m.customRoleName = QStringLiteral("Floor Lead");
    m.permissionMode = PermissionMode::customOnly;
    m.customPermissions = permissions;
    m.permissions = permissions;
    return m;
}

StoreMember roleMember(StoreRole role)
{
    StoreMember m;
    m.uid = "m1";
    m.role = role;
    m.permissionMode = PermissionMode::roleOnly;
    return m;
}

StaffModel staffMember(StaffRole role)
{
    StaffModel s;
    s.id = "s1";
    s.name = "Ravi";
    s.role = role;
    s.permissionMode = PermissionMode::roleOnly;
    return s;
}

UserModel profile(const QString& shopName, const QString& ownerName)
{
    UserModel user;
    user.shopName = shopName;
    user.ownerName = ownerName;
    return user;
}

// The principals the tables name.
ShellSession session(const QString& who)
{
    ShellSession s;
    s.uid = "u1";
    s.chosenStoreId = "store9";
    if (who == "owner") {
        s.chosenStoreId = "u1";
    } else if (who == "listed owner") {
        s.hasStoreEntry = true;
        s.storeEntryIsOwner = true;
        s.storeEntryName = "Spice Route";
        s.storeEntryRoleLabel = "Owner";
    } else if (who == "owner with waiter") {
        s.chosenStoreId = "u1";
        s.staff = staffMember(StaffRole::waiter);
    } else if (who == "waiter") {
        s.staff = staffMember(StaffRole::waiter);
    } else if (who == "staff member") {
        s.member = roleMember(StoreRole::staff);
    } else if (who == "accountant") {
        s.member = roleMember(StoreRole::accountant);
    } else if (who == "products only") {
        s.member = customMember({{"/products", view}});
    } else if (who == "vendors and register") {
        s.member = customMember({{"/vendors", view}, {"/cash-register", view}, {"/billing", view}});
    } else if (who == "loading member") {
        s.memberState = ShellSession::MemberState::Loading;
    } else if (who == "failed member") {
        s.memberState = ShellSession::MemberState::Failed;
    } else if (who == "no member") {
        // A non-owner without a member record.
    }
    return s;
}

// A context from fakes with shell sources the test sets.
struct Fixture
{
    FakeClock clock;
    MemoryKeyValueStore device;
    AppContext context{{clock, device, {}}};
    FakeShellSources sources;
};

QStringList titlesAndLabels(const QList<PanelNavGroup>& groups)
{
    QStringList out;
    for (const PanelNavGroup& group : groups) {
        QStringList labels;
        for (const PanelNavItem& item : group.items)
            labels << item.label;
        out << (group.title.isEmpty() ? QStringLiteral("-") : group.title) + ": " + labels.join(", ");
    }
    return out;
}

QStringList barLabels(const BottomBar& bar)
{
    QStringList labels;
    for (const BottomBarItem& item : bar.items)
        labels << (item.kind == BottomBarItem::Kind::Blank ? QStringLiteral("(blank)") : item.label);
    return labels;
}

}

class TestShellSession : public QObject
{
    Q_OBJECT
private slots:
    // The routes fold onto permission modules by the catalogue the app hands in as it starts.
    void initTestCase() { ScreenCatalog::install(FeatureModules::screens()); }

    void ownerTest_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("owner");
        QTest::newRow("own store without entry") << "owner" << true;
        QTest::newRow("listed owner") << "listed owner" << true;
        QTest::newRow("member") << "accountant" << false;
        QTest::newRow("no member") << "no member" << false;
    }
    void ownerTest()
    {
        QFETCH(QString, who);
        QFETCH(bool, owner);
        QCOMPARE(ShellRules::isOwner(session(who)), owner);
    }

    void noStoreChosenIsNoOwner()
    {
        ShellSession s;
        QVERIFY(!ShellRules::isOwner(s));
        s.uid = "u1";
        QVERIFY(!ShellRules::isOwner(s));
    }

    void names()
    {
        ShellSession s = session("owner");
        QCOMPARE(ShellRules::shopName(s), QStringLiteral("My Restaurant"));
        QCOMPARE(ShellRules::ownerName(s), QStringLiteral("User"));
        s.profile = profile("  ", "");
        QCOMPARE(ShellRules::shopName(s), QStringLiteral("My Restaurant"));
        QCOMPARE(ShellRules::ownerName(s), QStringLiteral("User"));
        s.profile = profile(" Tandoor House ", "Asha");
        QCOMPARE(ShellRules::shopName(s), QStringLiteral(" Tandoor House "));
        QCOMPARE(ShellRules::ownerName(s), QStringLiteral("Asha"));
        s.hasStoreEntry = true;
        s.storeEntryName = "Spice Route";
        QCOMPARE(ShellRules::shopName(s), QStringLiteral("Spice Route"));
    }

    void avatar()
    {
        ShellSession s = session("owner");
        s.profile = profile("", "");
        QCOMPARE(ShellRules::avatarUrl(s), QString());
        s.profile->profileImagePath = QStringLiteral("/home/me/face.png");
        QCOMPARE(ShellRules::avatarUrl(s), QString());
        s.profile->profileImagePath = QStringLiteral("https://example.com/face.png");
        QCOMPARE(ShellRules::avatarUrl(s), QStringLiteral("https://example.com/face.png"));
    }

    void roleLabels_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("owner") << "owner" << "Owner" << "Owner";
        QTest::newRow("waiter over owner") << "owner with waiter" << "Waiter" << "Waiter";
        QTest::newRow("custom member") << "products only" << "Floor Lead" << "Floor Lead";
        QTest::newRow("no member") << "no member" << "Member" << "Member";
        QTest::newRow("listed owner") << "listed owner" << "Owner" << "Owner";
    }
    void roleLabels()
    {
        QFETCH(QString, who);
        QFETCH(QString, phone);
        QFETCH(QString, desktop);
        QCOMPARE(ShellRules::roleLabel(session(who)), phone);
        QCOMPARE(ShellRules::desktopRoleLabel(session(who)), desktop);
    }

    // The phone names the owner before the entry's role, the desktop the entry first.
    void roleLabelOrderDiffers()
    {
        ShellSession s = session("owner");
        s.hasStoreEntry = true;
        s.storeEntryRoleLabel = "Manager";
        QCOMPARE(ShellRules::roleLabel(s), QStringLiteral("Owner"));
        QCOMPARE(ShellRules::desktopRoleLabel(s), QStringLiteral("Manager"));
    }

    void bottomBarPerPermission_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("active");
        QTest::newRow("owner on billing") << "owner" << "/billing" << QStringList{"Walk-in", "Menu", "Tables", "More"} << 0;
        QTest::newRow("owner on tables") << "owner" << "/tables" << QStringList{"Walk-in", "Menu", "Tables", "More"} << 2;
        QTest::newRow("owner on orders") << "owner" << "/orders" << QStringList{"Walk-in", "Menu", "Tables", "More"} << 3;
        QTest::newRow("owner on settings") << "owner" << "/settings/general" << QStringList{"Walk-in", "Menu", "Tables", "More"} << 3;
        QTest::newRow("owner on cash register") << "owner" << "/cash-register" << QStringList{"Walk-in", "Menu", "Tables", "More"} << 3;
        QTest::newRow("owner on vendors") << "owner" << "/vendors" << QStringList{"Walk-in", "Menu", "Tables", "More"} << 0;
        QTest::newRow("products only") << "products only" << "/products" << QStringList{"Menu", "More"} << 0;
        QTest::newRow("staff member") << "staff member" << "/kitchen" << QStringList{"Tables", "More"} << 1;
        QTest::newRow("waiter") << "waiter" << "/tables" << QStringList{"Tables", "More"} << 0;
        QTest::newRow("accountant") << "accountant" << "/billing" << QStringList{"Walk-in", "More"} << 0;
        QTest::newRow("loading member") << "loading member" << "/billing" << QStringList{"(blank)", "More"} << 1;
        QTest::newRow("no member") << "no member" << "/billing" << QStringList{"(blank)", "More"} << 1;
    }
    void bottomBarPerPermission()
    {
        QFETCH(QString, who);
        QFETCH(QString, location);
        QFETCH(QStringList, items);
        QFETCH(int, active);
        const QList<int> visible = ShellRules::visibleIndices(session(who));
        const BottomBar bar = bottomBarFor(visible, PanelNavigation::selectedCoreIndex(location), "Menu");
        QCOMPARE(barLabels(bar), items);
        QCOMPARE(bar.activePosition, active);
    }

    void visibleIndices_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QList<int>>("indices");
        QTest::newRow("owner") << "owner" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("waiter over owner") << "owner with waiter" << QList<int>{5, 6, 7, 9};
        QTest::newRow("loading member sees nothing") << "loading member" << QList<int>{};
        QTest::newRow("failed member") << "failed member" << QList<int>{};
        QTest::newRow("products only") << "products only" << QList<int>{2};
    }
    void visibleIndices()
    {
        QFETCH(QString, who);
        QFETCH(QList<int>, indices);
        QCOMPARE(ShellRules::visibleIndices(session(who)), indices);
    }

    // A failed member record still leaves the owner everything.
    void failedMemberKeepsTheOwnersPanels()
    {
        ShellSession s = session("owner");
        s.memberState = ShellSession::MemberState::Failed;
        QCOMPARE(ShellRules::visibleIndices(s).size(), 10);
    }

    void drawerGroupsPerPermission_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<bool>("admin");
        QTest::newRow("owner") << "owner" << QStringList{
            "-: Cash Register, QR Menu", "Inventory: Vendors, Wastage",
            "Hospitality: Cleanliness Check, Offers & Loyalty, Reservation & Events, QR Feedback",
            "Reports: Advanced Reports"} << true;
        QTest::newRow("register is the owner's") << "vendors and register" << QStringList{"Inventory: Vendors"} << false;
        QTest::newRow("products only") << "products only" << QStringList{} << false;
        QTest::newRow("no member") << "no member" << QStringList{} << false;
        QTest::newRow("loading member") << "loading member" << QStringList{} << false;
    }
    void drawerGroupsPerPermission()
    {
        QFETCH(QString, who);
        QFETCH(QStringList, groups);
        QFETCH(bool, admin);
        const ShellSession s = session(who);
        QCOMPARE(titlesAndLabels(ShellRules::featureGroups(s)), groups);
        QCOMPARE(ShellRules::canView(s, "/members"), admin);
    }

    void coreRoutes()
    {
        QCOMPARE(ShellRules::coreRoutes(false, true).at(9), QStringLiteral("/attendance"));
        QCOMPARE(ShellRules::coreRoutes(true, true).at(9), QStringLiteral("/my-attendance"));
        QCOMPARE(ShellRules::coreRoutes(false, false).at(9), QStringLiteral("/my-attendance"));
        QCOMPARE(ShellRules::coreRoutes(false, true).size(), 10);
        QCOMPARE(ShellRules::settingsPath(true), QStringLiteral("/settings/general"));
        QCOMPARE(ShellRules::settingsPath(false), QStringLiteral("/settings/hardware"));
    }

    void modelOpensPanels()
    {
        Fixture f;
        auto& [clock, device, context, sources] = f;
        sources.current = session("owner");
        Router router(AppRoutes::table(), nullptr);
        router.go("/billing");
        AppShellModel model(context.services(), sources, &router);

        QCOMPARE(model.selectedIndex(), 0);
        model.openPanel(9);
        QCOMPARE(router.location(), QStringLiteral("/attendance"));
        QCOMPARE(model.selectedIndex(), 9);
        model.openPanel(10);
        model.openPanel(-1);
        QCOMPARE(router.location(), QStringLiteral("/attendance"));

        sources.set(session("owner with waiter"));
        model.openPanel(9);
        QCOMPARE(router.location(), QStringLiteral("/my-attendance"));
        QCOMPARE(model.staffName(), QStringLiteral("Ravi"));
        model.staffLogout();
        QCOMPARE(sources.staffLogouts, 1);
        QCOMPARE(router.location(), QStringLiteral("/billing"));
        QVERIFY(!model.hasStaff());

        // "More" opens the drawer; a panel item navigates.
        QVERIFY(model.tapBottomItem(3));
        QVERIFY(!model.tapBottomItem(2));
        QCOMPARE(router.location(), QStringLiteral("/tables"));
        QCOMPARE(model.crumb(), QStringLiteral("Tables"));
        QVERIFY(model.headerShown());
    }

    void pageKeyFollowsTheDemoGeneration()
    {
        Fixture f;
        auto& [clock, device, context, sources] = f;
        AppShellModel model(context.services(), sources, nullptr);
        QCOMPARE(model.pageKey(), QStringLiteral("demo-generation-0"));
        int changes = 0;
        connect(&model, &AppShellModel::changed, this, [&] { ++changes; });
        context.providers().advanceDemoGeneration();
        QCOMPARE(model.pageKey(), QStringLiteral("demo-generation-1"));
        QVERIFY(changes > 0);
    }

    void activityStampEvery300Seconds()
    {
        Fixture f;
        auto& [clock, device, context, sources] = f;
        {
            AppShellModel model(context.services(), sources, nullptr);
            QCOMPARE(sources.activityStamps, 0);
            clock.advance(std::chrono::seconds(299));
            QCOMPARE(sources.activityStamps, 0);
            clock.advance(std::chrono::seconds(1));
            QCOMPARE(sources.activityStamps, 1);
            clock.advance(std::chrono::seconds(600));
            QCOMPARE(sources.activityStamps, 3);
        }
        clock.advance(std::chrono::seconds(900));
        QCOMPARE(sources.activityStamps, 3);
    }

    void sidebarChoice()
    {
        Fixture f;
        auto& [clock, device, context, sources] = f;
        AppShellModel model(context.services(), sources, nullptr);
        QVERIFY(model.sidebarCollapsedChoice().isNull());
        model.setSidebarCollapsedChoice(true);
        QCOMPARE(model.sidebarCollapsedChoice(), QVariant(true));
        model.setSidebarCollapsedChoice(QVariant());
        QVERIFY(model.sidebarCollapsedChoice().isNull());
    }
};

QTEST_GUILESS_MAIN(TestShellSession)
#include "tst_shell_session.moc"
