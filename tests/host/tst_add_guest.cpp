/*
 * Adds a guest from two window sizes of the demo till and checks that the till offers the guest
 * without choosing it. Both tests enter the demo with a fresh program, open the add-customer sheet
 * from their own button and share one helper that fills and saves it. They differ in where the
 * result is read: the narrow window has a selector with a list model, the wide one a search on the
 * cart panel's view model.
 */
#include "quick_items.h"
#include "running_app.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {

bool shown(QQuickView* view, const char* name)
{
    // Looked up afresh on every call, so it can be polled while an item is still being made or has
    // already gone.
    QQuickItem* item = findItem(view, name);
    return item && item->isVisible();
}

// Whether a row of the list a view shows has `text` as its `role`.
bool listsLabel(const QAbstractItemModel* rows, const QByteArray& role, const QString& text)
{
    // A picker whose model is not set yet counts as not listing the text, which lets a caller keep
    // polling.
    if (!rows)
        return false;
    // Roles are found by name, as the model's class is not known here; a name the model lacks
    // gives -1.
    const int key = rows->roleNames().key(role, -1);
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, 0).data(key).toString() == text)
            return true;
    return false;
}

// Fills the add-customer sheet that is open and saves it.
void addGuest(QQuickView* view, const QString& name, const QString& phone)
{
    QTRY_VERIFY(shown(view, "addCustomerTitle"));
    QCOMPARE(findItem(view, "addCustomerTitle")->property("text").toString(), QStringLiteral("Add New Customer"));
    findItem(view, "customerName")->setProperty("text", name);
    findItem(view, "customerPhone")->setProperty("text", phone);
    QQuickItem* save = findItem(view, "saveCustomer");
    // Invoking the signal would work on a disabled button too, so the test waits until the sheet
    // itself allows saving.
    QTRY_VERIFY(save->isEnabled());
    QMetaObject::invokeMethod(save, "clicked");
    // The sheet closing is the sign that the save went through; the callers look for the guest
    // only after it.
    QTRY_VERIFY_WITH_TIMEOUT(!shown(view, "addCustomerTitle"), 10000);
}

}  // namespace

// "Add Guest" at both tills of the demo restaurant: the sheet opens over the till, saves the
// guest, closes, and the guest is then offered by the till's guest picker without being picked.
class TestAddGuest : public QObject
{
    Q_OBJECT

    static void openDemoTill(RunningApp& app)
    {
        QQuickView* view = app.view();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "demoButton") && findItem(view, "demoButton")->isEnabled(), 10000);
        QMetaObject::invokeMethod(findItem(view, "demoButton"), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "openButton") && findItem(view, "openButton")->isEnabled(), 10000);
        QMetaObject::invokeMethod(findItem(view, "openButton"), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/billing"), 60000);
    }

private slots:
    // Runs before any program is made, so standard paths resolve to Qt's test locations and not to
    // the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fromThePaymentSheet()
    {
        RunningApp app;
        // The narrow window brings up the phone layout, where paying goes through the cart bar and
        // the payment sheet.
        QVERIFY(app.start({400, 800}));
        QQuickView* view = app.view();
        openDemoTill(app);
        QTRY_VERIFY_WITH_TIMEOUT(shown(view, "billingProductGrid"), 20000);
        QQuickItem* grid = findItem(view, "billingProductGrid");
        // The grid has no current item until its first tile is made, so this waits for the
        // products, not just for the grid.
        QTRY_VERIFY(grid->property("currentItem").value<QQuickItem*>());
        QQuickItem* tile = grid->property("currentItem").value<QQuickItem*>();
        QMetaObject::invokeMethod(tile, "clicked");
        QTRY_VERIFY(shown(view, "mobileCartBar"));
        QMetaObject::invokeMethod(findItem(view, "payButton"), "clicked");
        QTRY_VERIFY(shown(view, "paymentTitle"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(view, "guestSelector"), 20000);

        QMetaObject::invokeMethod(findItem(view, "addGuest"), "clicked");
        addGuest(view, QStringLiteral("Aarav Newguest"), QStringLiteral("9123456780"));
        // Closing the add-customer sheet must leave the payment sheet open beneath it.
        QVERIFY(shown(view, "paymentTitle"));
        QQuickItem* selector = findItem(view, "guestSelector");
        QTRY_VERIFY(listsLabel(selector->property("model").value<QAbstractItemModel*>(), "label",
                               QStringLiteral("Aarav Newguest • 9123456780")));
        // The selector still shows its placeholder: the new guest is in the list but has not been
        // picked.
        QCOMPARE(selector->property("displayText").toString(), QStringLiteral("Select guest"));
    }

    void fromTheDesktopCartPanel()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QQuickView* view = app.view();
        openDemoTill(app);
        QTRY_VERIFY_WITH_TIMEOUT(shown(view, "cartPanel"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(view, "guestField"), 20000);

        // Searched inside the cart panel, so an item of the same name elsewhere in the window is
        // not taken.
        QQuickItem* add = findIn(findItem(view, "cartPanel"), "addGuest");
        QVERIFY(add && add->isVisible());
        QMetaObject::invokeMethod(add, "clicked");
        addGuest(view, QStringLiteral("Zubin Newguest"), QStringLiteral("9123456781"));
        QObject* panel = findItem(view, "cartPanel")->property("viewModel").value<QObject*>();
        QVERIFY(panel);
        // Searches by a lower-case beginning of the name, so case must not matter. The offer is
        // then recognised by its phone number, which was not part of the search.
        QMetaObject::invokeMethod(panel, "searchGuests", Q_ARG(QString, QStringLiteral("zubin new")));
        QTRY_VERIFY(listsLabel(panel->property("guestOffers").value<QAbstractItemModel*>(), "phone",
                               QStringLiteral("9123456781")));
        QVERIFY(!panel->property("hasGuest").toBool());
    }
};

QTEST_MAIN(TestAddGuest)
#include "tst_add_guest.moc"
