// The redirect as the running application feeds it: the real sign-in state, store providers,
// PIN staff session and member record behind the real router. A member of each role opens the
// store through the store opener and lands on the role's home page, and a page the role may not
// see leads back there; a PIN staff session on the device decides for the signed-in owner.
#include "features/auth/auth_session.h"

#include "app/app_redirect_sources.h"
#include "app/app_router.h"
#include "features/hotels/services/hotel_opener.h"
#include "domain/permissions/store_member.h"
#include "features/permissions/services/staff_session.h"
#include "models/staff_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The id of the store document and of the entry in the member's list. The member record's path in
// the test below spells the same id out, so the two have to change together.
const QString storeId = QStringLiteral("store1");

IdentityUser memberUser()
{
    IdentityUser user = identityUser(QStringLiteral("member1"), QStringLiteral("m@shop.in"));
    user.emailVerified = true;
    return user;
}

IdentityUser ownerUser()
{
    IdentityUser user = identityUser(QStringLiteral("owner1"), QStringLiteral("owner@shop.in"));
    user.emailVerified = true;
    return user;
}

// All but the role is the same for each row, so a different home or a refused page can come only
// from the role.
StaffModel staffOf(StaffRole role)
{
    StaffModel staff;
    staff.id = QStringLiteral("s1");
    staff.name = QStringLiteral("Ravi");
    staff.role = role;
    staff.isActive = true;
    staff.permissionMode = PermissionMode::roleOnly;
    return staff;
}

// The router of a run, made once the sign-in state has settled.
struct RoutedRun
{
    // Settling here lets the router's first redirect finish, so a test can read the location right
    // after construction.
    explicit RoutedRun(AuthSession& session)
        : sources(*session.context), router(sources, &session.device, session.clock, {})
    {
        session.settle();
    }

    // The router is built from the sources, so they are declared first; members are made in this
    // order and destroyed in reverse.
    AppRedirectSources sources;
    AppRouter router;
};

// Starts the opener and drives the session until the answer arrives or 50 rounds have passed.
// Without an answer the route stays empty, so the caller's comparison fails instead of the test
// hanging.
QString openStore(AuthSession& session, HotelInfo store)
{
    QString route;
    bool done = false;
    QCoro::connect(HotelOpener::open(session.context->services(), std::move(store)), session.context.get(),
                   [&](const HotelOpener::Outcome& outcome) {
                       route = outcome.route;
                       done = true;
                   });
    for (int round = 0; round < 50 && !done; ++round)
        session.settle();
    return route;
}

}

class TestAppRedirectSources : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a role its home, one further page it may see and one it may not. The same
    // path can change sides between rows: /billing is the manager's home and is refused to staff,
    // while /kitchen is open to staff and refused to the accountant.
    void memberLandsOnTheRolesHome_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("denied");
        QTest::newRow("manager") << int(StoreRole::manager) << "/billing" << "/dashboard" << "/settings/general";
        QTest::newRow("accountant") << int(StoreRole::accountant) << "/dashboard" << "/khata" << "/kitchen";
        QTest::newRow("cashier") << int(StoreRole::cashier) << "/billing" << "/cash-register" << "/dashboard";
        QTest::newRow("staff") << int(StoreRole::staff) << "/orders" << "/kitchen" << "/billing";
    }
    void memberLandsOnTheRolesHome()
    {
        QFETCH(int, role);
        QFETCH(QString, home);
        QFETCH(QString, allowed);
        QFETCH(QString, denied);

        AuthSession session;
        // The user and the three records, which are the entry in the user's own list, the store
        // document and the member record under it, are in place before start(), so the sign-in
        // state settles on complete data.
        session.identity.setCurrentUser(memberUser());
        HotelInfo entry;
        entry.id = storeId;
        entry.name = QStringLiteral("Spice Route");
        entry.role = enumName(StoreRole(role));
        session.put(QStringLiteral("user_hotels/member1/hotels/") + storeId, entry.toFirestore());
        session.put(QStringLiteral("users/") + storeId,
                    {{"shopName", "Spice Route"}, {"ownerUid", "owner1"}, {"isShopSetupComplete", true}});
        StoreMember member;
        member.uid = QStringLiteral("member1");
        member.email = QStringLiteral("m@shop.in");
        member.role = StoreRole(role);
        member.permissionMode = PermissionMode::roleOnly;
        session.put(QStringLiteral("users/store1/members/member1"), member.toFirestore());
        session.start();
        session.settle();
        QVERIFY(session.state().isLoggedIn);
        QVERIFY(!session.state().isLoading);

        RoutedRun run(session);
        Router& router = run.router.router();
        // No go() has been called yet: with a user signed in and no store opened, the redirect
        // settles on this page by itself.
        QCOMPARE(router.location(), QStringLiteral("/hotels"));

        // The opener answers with a route and the test makes the move itself. The role's home must
        // then hold, without a further redirect.
        QCOMPARE(openStore(session, entry), home);
        router.go(home);
        session.settle();
        QCOMPARE(router.location(), home);

        router.go(allowed);
        session.settle();
        QCOMPARE(router.location(), allowed);

        // The router stands on the allowed page at this point, so ending on the home page shows a
        // redirect and not merely a move that was ignored. The cashier, for example, goes from
        // /cash-register to /dashboard and ends on /billing.
        router.go(denied);
        session.settle();
        QCOMPARE(router.location(), home);

        router.go(QStringLiteral("/my-profile"));
        session.settle();
        QCOMPARE(router.location(), QStringLiteral("/my-profile"));
    }

    void staffSessionDecidesForTheOwner_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("denied");
        QTest::newRow("waiter") << int(StaffRole::waiter) << "/tables" << "/billing";
        QTest::newRow("chef") << int(StaffRole::chef) << "/kitchen" << "/dashboard";
        QTest::newRow("cashier") << int(StaffRole::cashier) << "/billing" << "/staff";
    }
    void staffSessionDecidesForTheOwner()
    {
        QFETCH(int, role);
        QFETCH(QString, home);
        QFETCH(QString, denied);
        const StaffModel staff = staffOf(StaffRole(role));
        const QString owner = QStringLiteral("owner1");
        // The staff session in the form it is kept on the device: the staff record with the
        // owner's id, as compact JSON text. It is handed over as the session is constructed, so it
        // is there before the sign-in starts.
        const QString sessionText = QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(staff.toJson(owner))).toJson(QJsonDocument::Compact));

        AuthSession session({{QString::fromLatin1(StaffSession::key), sessionText}});
        session.identity.setCurrentUser(ownerUser());
        session.put(QStringLiteral("users/owner1"),
                    {{"shopName", "Spice Route"}, {"ownerUid", owner}, {"isShopSetupComplete", true}});
        // The stored staff record comes from the same object as the saved session, so the two
        // agree on id and role.
        session.put(StaffSession::recordPath(owner, staff.id), staff.toFirestore());
        session.start();
        session.settle();
        QVERIFY(session.state().isLoggedIn);

        RoutedRun run(session);
        Router& router = run.router.router();
        HotelInfo entry;
        // The owner's own store has the owner's uid as its id, which makes this entry point at the
        // users/owner1 document written above.
        entry.id = owner;
        entry.name = QStringLiteral("Spice Route");
        // The answer is /billing in each row, even for the waiter, whose home is /tables. The
        // staff role shows in the redirect that follows.
        QCOMPARE(openStore(session, entry), QStringLiteral("/billing"));
        router.go(denied);
        session.settle();
        QCOMPARE(router.location(), home);
        // These pages stay open to each staff role in the table, so the redirect has to leave the
        // location as asked.
        for (const char* open : {"/staff-login", "/my-attendance", "/my-profile"}) {
            router.go(QString::fromLatin1(open));
            session.settle();
            QCOMPARE(router.location(), QString::fromLatin1(open));
        }
    }
};

// The test checks routes and locations without showing a page, so it runs on a core application
// with no display.
QTEST_GUILESS_MAIN(TestAppRedirectSources)
#include "tst_app_redirect_sources.moc"
