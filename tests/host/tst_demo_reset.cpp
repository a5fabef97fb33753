// The demo's reset and exit in the running program: after "Reset Demo" the user stays on the
// page they were on, rebuilt on fresh data, and reads "Sample demo data restored."; an exit
// while the demo store is still loading leaves no demo and no chosen store behind.
#include "quick_items.h"
#include "running_app.h"

#include "core/data/current_hotel_id_provider.h"
#include "router/router.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/services/demo/demo_data_service.h"
#include "features/auth/providers/firebase_auth_notifier.h"

#include <QStandardPaths>
#include <QTest>

namespace {

void holdForPicture()
{
    if (const int ms = qEnvironmentVariableIntValue("APP_SHOT_HOLD_MS"); ms > 0)
        QTest::qWait(ms);
}

// From the sign-in page into the demo's store list.
bool enterDemo(RunningApp& app)
{
    QQuickView* view = app.view();
    if (!QTest::qWaitFor([&] {
            QQuickItem* demo = findItem(view, QStringLiteral("demoButton"));
            return demo && demo->isEnabled();
        }, 10000))
        return false;
    QMetaObject::invokeMethod(findItem(view, QStringLiteral("demoButton")), "clicked");
    return QTest::qWaitFor([&] {
        QQuickItem* open = findItem(view, QStringLiteral("openButton"));
        return open && open->isEnabled() && app.router().location() == QStringLiteral("/hotels");
    }, 10000);
}

}

class TestDemoReset : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void resetKeepsThePageAndReportsIt()
    {
        RunningApp app;
        QVERIFY(app.start());
        QQuickView* view = app.view();
        AppContext* context = app.context();
        Router& router = app.router();
        QVERIFY(enterDemo(app));
        QMetaObject::invokeMethod(findItem(view, QStringLiteral("openButton")), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/billing"), 60000);
        router.go(QStringLiteral("/tables"));
        QTRY_COMPARE(router.location(), QStringLiteral("/tables"));

        QObject* frame = findItem(view, QStringLiteral("storeShell"))->property("item").value<QObject*>();
        QObject* shellModel = frame->property("viewModel").value<QObject*>();
        const QString pageBefore = shellModel->property("pageKey").toString();
        QStringList seen;
        QObject::connect(&router, &Router::changed, &router, [&] { seen << router.location(); });
        QQuickItem* banner = findItem(view, QStringLiteral("webDemoBanner"));
        QVERIFY(banner && banner->isVisible());
        QObject* bannerModel = banner->property("viewModel").value<QObject*>();

        QMetaObject::invokeMethod(bannerModel, "resetDemo");
        QTRY_COMPARE_WITH_TIMEOUT(bannerModel->property("snackText").toString(),
                                  QStringLiteral("Sample demo data restored."), 60000);
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(", ")));
        QCOMPARE(router.location(), QStringLiteral("/tables"));
        QVERIFY(context->demoData().isLoaded());
        QVERIFY(context->auth().state().isDemoMode);
        QVERIFY(shellModel->property("pageKey").toString() != pageBefore);
        // The shell that shows the message is the one still on screen.
        QCOMPARE(findItem(view, QStringLiteral("storeShell"))->property("item").value<QObject*>(), frame);
        QCOMPARE(findItem(view, QStringLiteral("webDemoBanner")), banner);
        holdForPicture();
        QTRY_COMPARE_WITH_TIMEOUT(bannerModel->property("snackText").toString(), QString(), 10000);
    }

    void exitWhileTheStoreLoadsLeavesNoDemo()
    {
        RunningApp app;
        QVERIFY(app.start());
        AppContext* context = app.context();
        QVERIFY(enterDemo(app));
        QMetaObject::invokeMethod(findItem(app.view(), QStringLiteral("openButton")), "clicked");
        bool exited = false;
        QCoro::connect(context->auth().exitDemoMode(), context, [&exited] { exited = true; });
        QTRY_VERIFY_WITH_TIMEOUT(exited, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 10000);
        // Long enough for a load that carried on to have seeded and opened the store.
        QTest::qWait(3000);
        QVERIFY(!context->database().isDemo());
        QVERIFY(!context->demoData().isLoaded());
        QVERIFY(!context->auth().state().isDemoMode);
        QVERIFY(!context->auth().state().isLoggedIn);
        QVERIFY(!context->activeStore().storeId());
        QCOMPARE(context->providers().watch<CurrentHotelIdProvider>()->value(), QString());
        QCOMPARE(app.router().location(), QStringLiteral("/login"));
    }
};

QTEST_MAIN(TestDemoReset)
#include "tst_demo_reset.moc"
