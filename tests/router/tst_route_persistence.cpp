/*
 * Checks how the last route is restored at start and written back while the user navigates. The
 * first tests drive RoutePersistence alone against an in-memory store; the later ones join it to a
 * RouteDecision and a Router, so that a navigation passes through the decision, which asks the
 * persistence to write. Time is a fake clock: a test advances it to let a delayed write fall due,
 * then processes events before it looks at the store. The store, clock and sources are declared
 * first so that they outlive the objects that refer to them.
 */
#include "fake_redirect_sources.h"

#include "router/app_routes.h"
#include "router/route_decision.h"
#include "router/route_persistence.h"
#include "router/router.h"

#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// Returns the store already open, having processed events so that the opening can finish. A store
// that is not open restores and writes nothing, as closedStoreRestoresAndKeepsNothing shows.
std::unique_ptr<MemoryKeyValueStore> openStore(QVariantMap stored = {})
{
    auto store = std::make_unique<MemoryKeyValueStore>(std::move(stored));
    TaskProbe<void> opened(store->open());
    QCoreApplication::processEvents();
    return store;
}

// Has no chosen store. Tests that need a store page to stand add a store id and the owner entry
// themselves; without them "/billing" ends on the store list.
RedirectInput signedInOwner()
{
    RedirectInput signIn;
    signIn.signedIn = true;
    signIn.isEmailVerified = true;
    signIn.isShopSetupComplete = true;
    signIn.email = QStringLiteral("cook@x.in");
    signIn.uid = QStringLiteral("u1");
    return signIn;
}

}

class TestRoutePersistence : public QObject
{
    Q_OBJECT
private slots:
    void restore_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("skipped"); // why the stored route is not restored
        QTest::newRow("billing") << QVariant("/billing") << "/billing" << "";
        QTest::newRow("with query") << QVariant("/tables?floor=Ground") << "/tables?floor=Ground" << "";
        QTest::newRow("dashboard") << QVariant("/dashboard?period=week") << "/dashboard?period=week" << "";
        QTest::newRow("the operator's inbox") << QVariant("/super-admin/support?filter=open") << "/super-admin/support?filter=open" << "";
        QTest::newRow("cleanliness") << QVariant("/cleanliness") << "/cleanliness" << "";
        QTest::newRow("order detail") << QVariant("/orders/o1") << "/hotels" << "volatile";
        QTest::newRow("product detail") << QVariant("/product/p1") << "/hotels" << "volatile";
        QTest::newRow("customer detail") << QVariant("/customer/c1") << "/hotels" << "volatile";
        QTest::newRow("bill detail") << QVariant("/bills/b1") << "/hotels" << "volatile";
        QTest::newRow("staff detail") << QVariant("/staff/attendance-detail") << "/hotels" << "volatile";
        // A stored value that does not begin with a slash falls back to "/hotels" like an empty
        // one, with no skip reason expected.
        QTest::newRow("no leading slash") << QVariant("billing") << "/hotels" << "";
        QTest::newRow("empty") << QVariant("") << "/hotels" << "";
        QTest::newRow("absent") << QVariant() << "/hotels" << "";
    }

    void restore()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, start);
        QFETCH(QString, skipped);
        QVariantMap values;
        // The "absent" row holds an invalid QVariant and leaves the key out of the store; the
        // "empty" row holds a valid empty string and puts it in.
        if (stored.isValid())
            values.insert("last_route", stored);
        auto store = openStore(values);
        FakeClock clock;
        RoutePersistence persistence(store.get(), clock);
        // The message has to be announced before the call that logs it, and the test fails if it
        // does not come. "/orders/o1" expects "Skipping volatile route: /orders/o1", and
        // "/billing" expects "Restoring route: /billing".
        if (!skipped.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, qPrintable("Skipping " + skipped + " route: " + stored.toString()));
        else if (start != "/hotels")
            QTest::ignoreMessage(QtInfoMsg, qPrintable("Restoring route: " + start));
        QCOMPARE(persistence.restoredInitialLocation(), start);
    }

    void closedStoreRestoresAndKeepsNothing()
    {
        // Built directly and not through openStore, so it holds a route but is not open.
        MemoryKeyValueStore store({{"last_route", "/billing"}});
        FakeClock clock;
        RoutePersistence persistence(&store, clock);
        QCOMPARE(persistence.restoredInitialLocation(), QStringLiteral("/hotels"));
        // Covers both ways of writing: persist with two seconds for its delay to pass, and
        // storeNow, which does not wait.
        persistence.persist("/khata");
        clock.advance(2s);
        persistence.storeNow("/hotels");
        QCoreApplication::processEvents();
        QCOMPARE(store.writes(), 0);
    }

    void fiveQuickNavigationsWriteOnce()
    {
        auto store = openStore();
        FakeClock clock;
        FakeRedirectSources sources;
        sources.state = signedInOwner();
        sources.state.chosenStoreId = QStringLiteral("h1");
        sources.state.chosenStoreEntryIsOwner = true;
        RoutePersistence persistence(store.get(), clock);
        RouteDecision decision(sources, persistence, {}, QStringLiteral("/hotels"));
        // Passed by reference so that the router and the test use the same decision object. It
        // remembers the pending page between calls, and a copy would leave the test reading stale
        // state.
        Router router(AppRoutes::table(), std::ref(decision));

        for (const char* location : {"/billing", "/tables", "/products", "/kitchen", "/qr-menu?tab=design"}) {
            router.go(QString::fromLatin1(location));
            clock.advance(150ms);
        }
        QCoreApplication::processEvents();
        QCOMPARE(store->writes(), 0);
        // The last navigation came at 600 ms and the loop ended at 750 ms, so this reaches 1149 ms
        // after that navigation. By then one write holds the fifth location; the five seconds that
        // follow must add none.
        clock.advance(999ms);
        QCoreApplication::processEvents();
        QCOMPARE(store->writes(), 1);
        QCOMPARE(store->stored().value("last_route"), QVariant("/qr-menu?tab=design"));
        clock.advance(5s);
        QCoreApplication::processEvents();
        QCOMPARE(store->writes(), 1);
    }

    // The error page of an unmatched location stands but never becomes the last route; a page
    // reached after it, the operator's inbox among them, does.
    void unmatchedLocationIsNeverKept()
    {
        auto store = openStore({{"last_route", "/khata"}});
        FakeClock clock;
        FakeRedirectSources sources;
        sources.state = signedInOwner();
        sources.state.chosenStoreId = QStringLiteral("h1");
        sources.state.chosenStoreEntryIsOwner = true;
        RoutePersistence persistence(store.get(), clock);
        RouteDecision decision(sources, persistence, {}, QStringLiteral("/hotels"));
        Router router(AppRoutes::table(), std::ref(decision));

        router.go("/nowhere?x=1");
        QVERIFY(router.currentPage()->error);
        clock.advance(2s);
        QCoreApplication::processEvents();
        QCOMPARE(store->stored().value("last_route"), QVariant("/khata"));

        // The state is changed without a signal, which is enough because the next navigation makes
        // a fresh decision from it.
        sources.state.isSuperAdmin = true;
        router.go("/super-admin/support");
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("SupportAdminScreen"));
        clock.advance(2s);
        QCoreApplication::processEvents();
        QCOMPARE(store->stored().value("last_route"), QVariant("/super-admin/support"));
        sources.state.isSuperAdmin = false;

        router.go("/billing");
        // Follows "/billing" with no time between, while that write is still waiting. The
        // unmatched location must neither replace the waiting route nor cancel it.
        router.go("/nowhere");
        clock.advance(2s);
        QCoreApplication::processEvents();
        QCOMPARE(store->stored().value("last_route"), QVariant("/billing"));
    }

    // The clock is not advanced, so the write cannot have come from the delayed path. The router
    // shows "/hotels?auto=1", but the stored route is "/hotels" without the query.
    void noStoreWritesTheStoreListAtOnce()
    {
        auto store = openStore({{"last_route", "/billing"}});
        FakeClock clock;
        FakeRedirectSources sources;
        sources.state = signedInOwner();
        RoutePersistence persistence(store.get(), clock);
        RouteDecision decision(sources, persistence, {}, QStringLiteral("/hotels"));
        Router router(AppRoutes::table(), std::ref(decision));
        router.go("/billing");
        QCoreApplication::processEvents();
        QCOMPARE(router.location(), QStringLiteral("/hotels?auto=1"));
        QCOMPARE(store->stored().value("last_route"), QVariant("/hotels"));
    }

    void loadingRemembersThePageUntilSignInEnds()
    {
        auto store = openStore();
        FakeClock clock;
        FakeRedirectSources sources;
        sources.state.isLoading = true;
        RoutePersistence persistence(store.get(), clock);
        RouteDecision decision(sources, persistence, {}, QStringLiteral("/hotels"));
        Router router(AppRoutes::table(), std::ref(decision));
        QObject::connect(&sources, &RedirectSources::signInChanged, &router, &Router::refresh);

        router.go("/billing?tab=cart");
        QCOMPARE(router.location(), QStringLiteral("/loading"));
        QCOMPARE(decision.pendingLocation(), std::optional<QString>("/billing?tab=cart"));

        // The store is chosen before the sign-in ends, because setSignIn leads to a refresh
        // straight away and the remembered "/billing" needs a store to stand.
        sources.state.chosenStoreId = QStringLiteral("h1");
        sources.state.chosenStoreEntryIsOwner = true;
        sources.setSignIn(signedInOwner());
        QCOMPARE(router.location(), QStringLiteral("/billing?tab=cart"));
        QVERIFY(!decision.pendingLocation());
    }

    void storePagesWaitForTheMemberRecord()
    {
        auto store = openStore();
        FakeClock clock;
        FakeRedirectSources sources;
        sources.state = signedInOwner();
        sources.state.chosenStoreId = QStringLiteral("h2");
        sources.state.member = RedirectInput::Member::Loading;
        RoutePersistence persistence(store.get(), clock);
        RouteDecision decision(sources, persistence, {}, QStringLiteral("/hotels"));
        Router router(AppRoutes::table(), std::ref(decision));
        QObject::connect(&sources, &RedirectSources::memberChanged, &router, &Router::refresh);

        router.go("/dashboard");
        QCOMPARE(router.location(), QStringLiteral("/loading"));
        // A second decision while the record still loads must stay on "/loading" and keep
        // "/dashboard" remembered, without ending on an error page.
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/loading"));
        QVERIFY(!router.currentPage()->error);

        // The change of member makes the router refresh with no new navigation. The remembered
        // "/dashboard" is not among the pages this member may view, so the route ends on the home
        // page "/billing".
        sources.setMember(RedirectInput::Member::Present, [](const QString& path) { return path == "/billing"; },
                          [] { return QStringLiteral("/billing"); });
        QCOMPARE(router.location(), QStringLiteral("/billing"));
    }
};

QTEST_GUILESS_MAIN(TestRoutePersistence)
#include "tst_route_persistence.moc"
