// "Help & Support" of the store's sidebar, as a person reaches it: the tickets page opens inside
// the shell, the sidebar takes the owner back, and the program started again on the page
// opens it again.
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

class TestSupportRoad : public QObject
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
            QTRY_VERIFY(shownItem(view, QStringLiteral("newTicketButton")));
            // The shell is still around it: its sidebar, its header.
            QVERIFY(findIn(findItem(view, QStringLiteral("storeShell")), QStringLiteral("newTicketButton")));
            QVERIFY(shownItem(view, QStringLiteral("webSidebar")));
            QCOMPARE(shownItem(view, QStringLiteral("headerCrumb"))->property("text").toString(),
                     QStringLiteral("Help & Support"));

            QVERIFY(clickOn(view, QStringLiteral("sidebarCore0")));
            QTRY_COMPARE(router.location(), QStringLiteral("/billing"));
            QTRY_VERIFY(!shownItem(view, QStringLiteral("newTicketButton")));

            QVERIFY(clickOn(view, QStringLiteral("sidebarSupport")));
            QTRY_COMPARE(router.location(), QStringLiteral("/support"));
            // The remembered route waits a second after the last move.
            QTest::qWait(1500);
            QCOMPARE(first.app().context()->keyValueStore().string(QStringLiteral("last_route")),
                     std::optional<QString>("/support"));
        }

        LiveStoreApp second(deviceFile);
        QVERIFY(second.app().start());
        QTRY_COMPARE_WITH_TIMEOUT(second.app().router().location(), QStringLiteral("/support"), 20000);
    }

    // With no ticket at all the page says so.
    void anAccountWithoutTicketsSaysSo()
    {
        LiveStoreApp app;
        QVERIFY(app.start());
        QQuickView* view = app.app().view();
        QVERIFY(clickOn(view, QStringLiteral("sidebarSupport")));
        QTRY_COMPARE(app.app().router().location(), QStringLiteral("/support"));
        QQuickItem* empty = nullptr;
        QTRY_VERIFY((empty = shownItem(view, QStringLiteral("ticketsEmpty"))));
        QCOMPARE(empty->property("text").toString(), QStringLiteral("No support tickets yet"));
    }
};

QTEST_MAIN(TestSupportRoad)
#include "tst_support_road.moc"
