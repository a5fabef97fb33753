#include "auth_session.h"

#include "core/data/current_hotel_id_provider.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/hotels/services/hotel_opener.h"
#include "support/task_probe.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/services/demo/demo_data_service.h"

#include <QTest>

namespace {

void run(AuthSession& s, QCoro::Task<> task)
{
    TaskProbe<void> probe(std::move(task));
    // The demo's staff PINs are hashed on a worker thread: wait for it in real time.
    QVERIFY2(QTest::qWaitFor([&] { s.settle(); return probe.isDone(); }, 60000), "the operation did not finish");
    QVERIFY2(!probe.hasError(), qPrintable(probe.errorText()));
}

}

class TestDemoSession : public QObject
{
    Q_OBJECT
private slots:
    void enterResetExitRaiseTheGeneration()
    {
        AuthSession s;
        s.start();
        const ProviderHandle<CurrentHotelIdProvider> chosen = s.context->providers().watch<CurrentHotelIdProvider>();
        QCOMPARE(s.context->providers().demoGeneration(), 0);

        run(s, s.auth().startDemoModeForHotelSelection());
        QCOMPARE(s.context->providers().demoGeneration(), 1);
        const AuthState& demo = s.state();
        QVERIFY(demo.isDemoMode && demo.isLoggedIn && demo.isEmailVerified && demo.isShopSetupComplete);
        QVERIFY(!demo.firebaseUser);
        QVERIFY(!demo.isLoading);
        QCOMPARE(demo.user->id, QStringLiteral("demo_restaurant"));
        QCOMPARE(chosen->value(), QStringLiteral("demo_restaurant"));
        QCOMPARE(s.context->activeStore().storeId(), std::optional<QString>("demo_restaurant"));
        QVERIFY(s.context->database().isDemo());

        run(s, s.auth().resetDemoMode());
        QCOMPARE(s.context->providers().demoGeneration(), 2);
        QVERIFY(s.state().isDemoMode);
        QVERIFY(s.context->demoData().isLoaded());

        run(s, s.auth().exitDemoMode());
        QCOMPARE(s.context->providers().demoGeneration(), 3);
        QCOMPARE(s.state(), AuthState::signedOut());
        QVERIFY(!s.context->database().isDemo());
        QVERIFY(!s.context->activeStore().chosenStoreId());
        QCOMPARE(chosen->value(), QString());
    }

    void enteringTwiceChangesNothing()
    {
        AuthSession s;
        s.start();
        run(s, s.auth().startDemoModeForHotelSelection());
        const auto database = s.context->database().demoDatabase();
        run(s, s.auth().startDemoModeForHotelSelection());
        QCOMPARE(s.context->providers().demoGeneration(), 1);
        QCOMPARE(s.context->database().demoDatabase(), database);
    }

    void aLeftoverDemoDatabaseIsReplaced()
    {
        AuthSession s;
        s.start();
        const auto leftover = s.context->database().beginDemo();
        run(s, s.auth().startDemoModeForHotelSelection());
        QVERIFY(s.state().isDemoMode);
        QVERIFY(s.context->database().demoDatabase() != leftover);
        QVERIFY(!s.state().error);
    }

    void exitWithoutADemoStillSignsOut()
    {
        AuthSession s;
        s.start();
        s.context->activeStore().setChosenStoreId(QStringLiteral("s1"));
        run(s, s.auth().exitDemoMode());
        QCOMPARE(s.state(), AuthState::signedOut());
        QVERIFY(!s.context->activeStore().chosenStoreId());
        QCOMPARE(s.context->providers().demoGeneration(), 1);
    }

    void resetOutsideADemoDoesNothing()
    {
        AuthSession s;
        s.start();
        run(s, s.auth().resetDemoMode());
        QCOMPARE(s.context->providers().demoGeneration(), 0);
        QCOMPARE(s.state(), AuthState::signedOut());
    }

    void signingOutOfADemoOnlyEndsIt()
    {
        AuthSession s({{"last_route", "/billing"}});
        s.start();
        run(s, s.auth().startDemoModeForHotelSelection());
        run(s, s.auth().signOut());
        QCOMPARE(s.state(), AuthState::signedOut());
        QCOMPARE(s.identity.signOuts, 0);
        QVERIFY(s.device.stored().contains("last_route"));   // no local-settings step
        QCOMPARE(s.context->providers().demoGeneration(), 2);
    }

    void identityEventsDuringADemoAreIgnored()
    {
        AuthSession s;
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", "u1"}});
        s.start();
        run(s, s.auth().startDemoModeForHotelSelection());
        s.identity.signInAs(identityUser("u1", "a@b.in"));
        s.settle();
        QVERIFY(s.state().isDemoMode);
        QCOMPARE(s.state().user->id, QStringLiteral("demo_restaurant"));
    }

    void openingTheDemoStoreLoadsItsDataAndLandsOnBilling()
    {
        AuthSession s;
        s.start();
        run(s, s.auth().startDemoModeForHotelSelection());
        const ProviderHandle<VisibleHotelsProvider> visible = s.context->providers().watch<VisibleHotelsProvider>();
        s.settle();
        QCOMPARE(visible->value().size(), 1);
        const HotelInfo store = visible->value().first();
        QCOMPARE(store.id, QStringLiteral("demo_restaurant"));
        QVERIFY(!s.context->demoData().isLoaded());

        TaskProbe<HotelOpener::Outcome> opened(HotelOpener::open(s.context->services(), store));
        QVERIFY(QTest::qWaitFor([&] { s.settle(); return opened.isDone(); }, 60000));
        QVERIFY2(!opened.hasError(), qPrintable(opened.errorText()));
        QCOMPARE(opened.value().route, QStringLiteral("/billing"));
        QVERIFY(s.context->demoData().isLoaded());
        QVERIFY(s.read("users/demo_restaurant") == std::nullopt);   // the seed is in the demo database only
        const auto owner = awaitTask(s.context->database().database().doc("users/demo_restaurant").get());
        QVERIFY(owner.exists());
    }

    // A load belongs to its session: an exit while the demo store loads ends it, and nothing
    // of the demo comes back afterwards.
    void exitWhileTheStoreLoadsLeavesNoDemo()
    {
        AuthSession s;
        s.start();
        run(s, s.auth().startDemoModeForHotelSelection());
        const ProviderHandle<CurrentHotelIdProvider> chosen = s.context->providers().watch<CurrentHotelIdProvider>();
        HotelInfo store;
        store.id = QStringLiteral("demo_restaurant");
        TaskProbe<HotelOpener::Outcome> opened(HotelOpener::open(s.context->services(), store));
        run(s, s.auth().exitDemoMode());
        QVERIFY(QTest::qWaitFor([&] { s.settle(); return opened.isDone(); }, 60000));
        QVERIFY2(!opened.hasError(), qPrintable(opened.errorText()));
        QCOMPARE(opened.value().route, QString());
        s.advance(std::chrono::seconds(15));
        QVERIFY(!s.context->database().isDemo());
        QVERIFY(!s.context->demoData().isLoaded());
        QVERIFY(!s.state().isDemoMode);
        QVERIFY(!s.state().isLoggedIn);
        QVERIFY(!s.context->activeStore().storeId());
        QCOMPARE(chosen->value(), QString());
    }
};

QTEST_GUILESS_MAIN(TestDemoSession)
#include "tst_demo_session.moc"
