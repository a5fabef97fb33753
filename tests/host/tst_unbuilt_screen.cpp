// A screen not built yet, reached as its Part says: "Help & Support" of the store's sidebar.
// Its placeholder opens inside the shell, naming the screen, the sidebar takes the owner back,
// and the program started again opens the store's home, not the placeholder.
#include "live_store_app.h"

#include "router/router.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// As a press on it does.
bool clickOn(QQuickView* view, const QString& name)
{
    QQuickItem* item = shownItem(view, name);
    return item && QMetaObject::invokeMethod(item, "clicked");
}

}  // namespace

class TestUnbuiltScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theSidebarOpensThePlaceholderInsideTheShell()
    {
        QTemporaryDir device;
        const QString deviceFile = device.filePath(QStringLiteral("preferences.cbor"));
        {
            LiveStoreApp first(deviceFile);
            QVERIFY(first.start());
            QQuickView* view = first.app().view();
            Router& router = first.app().router();

            QVERIFY(clickOn(view, QStringLiteral("sidebarSupport")));
            QTRY_COMPARE(router.location(), QStringLiteral("/support"));
            QQuickItem* name = shownItem(view, QStringLiteral("placeholderName"));
            QVERIFY(name);
            QCOMPARE(name->property("text").toString(), QStringLiteral("MyTicketsScreen"));
            QVERIFY(shownItem(view, QStringLiteral("placeholderNote")));
            // The shell is still around it: its sidebar, its header.
            QVERIFY(findIn(findItem(view, QStringLiteral("storeShell")), QStringLiteral("placeholderPage")));
            QVERIFY(shownItem(view, QStringLiteral("webSidebar")));
            QVERIFY(shownItem(view, QStringLiteral("headerCrumb")));

            QVERIFY(clickOn(view, QStringLiteral("sidebarCore0")));
            QTRY_COMPARE(router.location(), QStringLiteral("/billing"));
            QTRY_VERIFY(!findItem(view, QStringLiteral("placeholderPage")));

            QVERIFY(clickOn(view, QStringLiteral("sidebarSupport")));
            QTRY_COMPARE(router.location(), QStringLiteral("/support"));
            QVERIFY(shownItem(view, QStringLiteral("placeholderPage")));
            // The remembered route waits a second after the last move; it stays the till's.
            QTest::qWait(1500);
            QCOMPARE(first.app().context()->keyValueStore().string(QStringLiteral("last_route")),
                     std::optional<QString>("/billing"));
        }

        LiveStoreApp second(deviceFile);
        QVERIFY(second.app().start());
        QStringList seen{second.app().router().location()};
        QObject::connect(&second.app().router(), &Router::changed, &second.app().router(),
                         [&] { seen << second.app().router().location(); });
        QTRY_COMPARE_WITH_TIMEOUT(second.app().router().location(), QStringLiteral("/billing"), 20000);
        QVERIFY2(!seen.contains(QStringLiteral("/support")), qPrintable(seen.join(", ")));
    }

    // The placeholder's own way back, where no page lies below it: the store's home.
    void thePlaceholderLeadsBack()
    {
        LiveStoreApp app;
        QVERIFY(app.start());
        QQuickView* view = app.app().view();
        QVERIFY(clickOn(view, QStringLiteral("sidebarSupport")));
        QTRY_COMPARE(app.app().router().location(), QStringLiteral("/support"));
        QVERIFY(clickOn(view, QStringLiteral("placeholderBack")));
        QTRY_COMPARE(app.app().router().location(), QStringLiteral("/billing"));
    }
};

QTEST_MAIN(TestUnbuiltScreen)
#include "tst_unbuilt_screen.moc"
