#include "quick_items.h"
#include "running_app.h"

#include "router/router.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/services/demo/demo_data_service.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {

QQuickItem* findItem(QQuickView* view, const char* name)
{
    return findItem(view, QString::fromLatin1(name));
}

void savePicture(QQuickView* view, const QString& name)
{
    if (const QByteArray dir = qgetenv("NEWCOMER_PICTURES"); !dir.isEmpty()) {
        QTest::qWait(500);
        view->grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
}

// The store shell the demo owner gets: at 1280 pixels the desktop shell with every panel, the
// demo store's name and the owner's role; at 800 the tablet rail beside the page (Orders is
// not offered there); at 400 the phone's app bar and bottom bar.
void checkOwnerShell(QQuickView* view, Router& router)
{
    QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "webShell") && findItem(view, "webShell")->isVisible(), 10000);
    QObject* frame = findItem(view, "storeShell")->property("item").value<QObject*>();
    QVERIFY(frame);
    QObject* shellModel = frame->property("viewModel").value<QObject*>();
    QTRY_COMPARE(shellModel->property("visibleIndices").toList(),
                 QVariantList({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(shellModel->property("isDemo").toBool(), true);
    QCOMPARE(shellModel->property("isOwner").toBool(), true);
    QCOMPARE(findItem(view, "sidebarShopName")->property("text").toString(), QStringLiteral("Quelmo Demo Kitchen"));
    QCOMPARE(findItem(view, "footerRoleLabel")->property("text").toString(), QStringLiteral("Owner"));
    // Orders has no entry in the panel table.
    for (int index : {0, 1, 2, 3, 4, 5, 7, 8, 9})
        QVERIFY2(findItem(view, qPrintable(QStringLiteral("sidebarCore%1").arg(index))), qPrintable(QString::number(index)));
    QVERIFY(!findItem(view, "sidebarCore6"));
    QVERIFY(findItem(view, "sidebarAdmin"));

    QMetaObject::invokeMethod(shellModel, "openPanel", Q_ARG(int, 5));
    QTRY_COMPARE(router.location(), QStringLiteral("/tables"));
    QTRY_COMPARE(findItem(view, "headerCrumb")->property("text").toString(), QStringLiteral("Tables"));
    savePicture(view, "newcomer_tables_1280.png");

    view->resize(800, 720);
    QTRY_VERIFY(findItem(view, "sideRail")->isVisible());
    QVERIFY(!findItem(view, "webShell")->isVisible());
    QTRY_COMPARE(findItem(view, "sideRail")->width(), 72.0);
    QCOMPARE(findItem(view, "pageSlot")->x(), 72.0);
    for (int index : {0, 1, 2, 3, 4, 5, 7, 8, 9})
        QVERIFY2(findItem(view, qPrintable(QStringLiteral("rail%1").arg(index))), qPrintable(QString::number(index)));
    QVERIFY(!findItem(view, "rail6"));
    savePicture(view, "newcomer_tables_800.png");

    view->resize(400, 720);
    QTRY_VERIFY(findItem(view, "phoneAppBar")->isVisible());
    QVERIFY(findItem(view, "bottomBar")->isVisible());
    QVERIFY(!findItem(view, "sideRail")->isVisible());
    savePicture(view, "newcomer_tables_400.png");

    view->resize(1280, 720);
    QMetaObject::invokeMethod(shellModel, "openPanel", Q_ARG(int, 0));
    QTRY_COMPARE(router.location(), QStringLiteral("/billing"));
}

}

// A newcomer's first run of the program: the sign-in screen, the demo, the demo restaurant's
// first page in the store shell at three widths, and back out to the sign-in screen.
class TestNewcomerFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void signInScreenThenDemoThenBack()
    {
        RunningApp app;
        QVERIFY(app.start());
        QQuickView* view = app.view();
        AppContext* context = app.context();
        Router& router = app.router();

        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "demoButton"), 5000);
        QQuickItem* demo = findItem(view, "demoButton");
        QTRY_VERIFY(demo->isEnabled());
        savePicture(view, "newcomer_login.png");
        QMetaObject::invokeMethod(demo, "clicked");

        // Leaving the wait after a demo start goes to the store list.
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/hotels"), 10000);
        QVERIFY(context->auth().state().isDemoMode);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "openButton") && findItem(view, "openButton")->isEnabled(), 10000);
        savePicture(view, "newcomer_hotels.png");
        QMetaObject::invokeMethod(findItem(view, "openButton"), "clicked");

        // The demo data loads first (its staff PINs are hashed on a worker thread).
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/billing"), 60000);
        QCOMPARE(context->activeStore().storeId(), std::optional<QString>("demo_restaurant"));
        QVERIFY(context->demoData().isLoaded());
        savePicture(view, "newcomer_billing.png");
        checkOwnerShell(view, router);

        // The demo bar's exit: the demo ends, then the sign-in page.
        bool exited = false;
        QCoro::connect(context->auth().exitDemoMode(), context, [&exited] { exited = true; });
        QTRY_VERIFY_WITH_TIMEOUT(exited, 10000);
        router.go(QStringLiteral("/login"));
        QTRY_COMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(!context->auth().state().isLoggedIn);
        QVERIFY(!context->database().isDemo());
    }
};

QTEST_MAIN(TestNewcomerFlow)
#include "tst_newcomer_flow.moc"
