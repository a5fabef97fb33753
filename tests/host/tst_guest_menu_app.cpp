/*
 * Drives the whole program against its LocalCloud through two menu flows: an owner's signed-in
 * shell first, then a guest with no session. Each test method starts its own RunningApp, acts
 * through the visible items, the router or plain HTTP, and checks the outcome in screen models,
 * replies or stored documents. Screens and cloud answer asynchronously, so a step waits for the
 * state the next one relies on. Qt Test runs the methods in the order declared, and the second
 * allows for a session left over from the first.
 */
#include "account_steps.h"
#include "new_user_machine.h"

#include "network_http_client.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database.h"
#include "features/menu/screens/customer_menu_screen_model.h"
#include "features/menu/screens/qr_menu_screen_model.h"
#include "router/router.h"
#include "support/database_test_support.h"

#include <QNetworkInterface>
#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>

namespace {

using AccountSteps::click;
using AccountSteps::openFirstRestaurant;
using AccountSteps::registerVerified;

// Registration and the later sign-in form both use this pair, so the two have to stay the same
// account.
const QString email = QStringLiteral("guest.menu.owner@example.com");
const QString password = QStringLiteral("first-pass-1");

// Searches depth first for visible text that contains the given string, so "T4" is also found
// inside a longer label. A null or hidden item ends its branch with false, and an item without a
// text property reads as an empty string.
bool showsText(QQuickItem* item, const QString& text)
{
    if (!item || !item->isVisible())
        return false;
    if (item->property("text").toString().contains(text))
        return true;
    // childItems() gives the visual children, which is how items created by lists and loaders are
    // reached whatever their QObject parent is.
    for (QQuickItem* child : item->childItems())
        if (showsText(child, text))
            return true;
    return false;
}

}

// The program on its own local cloud: the owner's "Menu Preview" lists the store's shown
// products, an order placed on the served menu page reaches the orders list and the kitchen,
// and, opened to the network, the QR menu's link names the guest address, which serves the page.
class TestGuestMenuApp : public QObject
{
    Q_OBJECT

private slots:
    void theServedMenuReachesTheKitchen()
    {
        RunningApp app;
        QVERIFY(app.start());
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        Router& router = app.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 10000);
        QVERIFY(registerVerified(app.context()->auth(), cloud->outboxFolder(), email, "Asha Menon", password));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/shop-setup"), 20000);
        // Registering leaves the owner signed in at shop setup. Signing out lets the next sign-in
        // go through the form itself, and that one leads to /hotels, where the restaurant is
        // opened.
        awaitTask(app.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        findItem(app.view(), QStringLiteral("emailField"))->setProperty("text", email);
        findItem(app.view(), QStringLiteral("passwordField"))->setProperty("text", password);
        QVERIFY(click(app.view(), QStringLiteral("signInButton")));
        QTRY_VERIFY_WITH_TIMEOUT(router.location().startsWith(QStringLiteral("/hotels")), 20000);
        QVERIFY(openFirstRestaurant(app, QStringLiteral("Guest Menu Dhaba")));
        // With no active store the id becomes an empty string, which fails the next check before
        // it can end up in a document path.
        const QString store = app.context()->activeStore().storeId().value_or(QString());
        QVERIFY(!store.isEmpty());

        const Database database = app.context()->database().cloudDatabase();
        const QString products = "users/" + store + "/products/";
        // Dosa is written before Chai but expected after it in the list, so the order checked
        // below is not the order of writing. Sorting by category (Drinks, Mains) or by name would
        // both give it.
        awaitTask(database.doc(products + "p_dosa").set({{"name", "Masala Dosa"}, {"price", 120.0}, {"category", "Mains"}}));
        awaitTask(database.doc(products + "p_chai").set({{"name", "Masala Chai"}, {"price", 30.0}, {"category", "Drinks"}}));
        // Shares its category with the dosa, so only showInQrMenu can account for its absence. The
        // other two products lack the field and are still expected, which means a missing value
        // counts as shown.
        awaitTask(database.doc(products + "p_staff").set(
            {{"name", "Staff Meal"}, {"price", 10.0}, {"category", "Mains"}, {"showInQrMenu", false}}));

        // "QR Menu" in the sidebar, then "Menu Preview".
        QQuickItem* entry = shownItem(app.view(), QStringLiteral("sidebarLink/qr-menu"));
        QVERIFY(entry && QMetaObject::invokeMethod(entry, "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/qr-menu"), 10000);
        QQuickItem* previewButton = nullptr;
        // The assignment sits inside the polled condition: it is repeated until an item is found,
        // and the pointer from the last try is the one used next.
        QTRY_VERIFY_WITH_TIMEOUT((previewButton = shownItem(app.view(), QStringLiteral("menuPreviewButton"))), 10000);
        QVERIFY(QMetaObject::invokeMethod(previewButton, "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(router.location().startsWith("/menu/" + store), 10000);
        CustomerMenuScreenModel* preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = viewModelAbove<CustomerMenuScreenModel>(shownItem(app.view(), "customerMenuList"))), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(preview->status(), ScreenModel::Status::Ready, 20000);
        QStringList listed;
        // Rows of other kinds, such as headings, share the list with the products, so only item
        // rows are collected for the comparison.
        for (const CustomerMenuRow& row : preview->rowRecords())
            if (row.kind == QLatin1String("item"))
                listed.append(row.name);
        QCOMPARE(listed, (QStringList{"Masala Chai", "Masala Dosa"}));
        QCOMPARE(preview->restaurantName(), QStringLiteral("Guest Menu Dhaba"));

        // A guest's phone: the served page, its order form posted as a browser posts it.
        NetworkHttpClient http;
        const HttpResponse page = awaitTask(http.get(HttpRequest{QUrl(cloud->origin() + "/menu/" + store)}));
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains("Masala Dosa"));
        // Each quantity is keyed by "q." and the product id. The body becomes q.p_dosa=2&table=T4,
        // two dosas for table T4, with no name or price in it.
        QUrlQuery form;
        form.addQueryItem("q.p_dosa", "2");
        form.addQueryItem("table", "T4");
        HttpRequest post{QUrl(cloud->origin() + "/menu/" + store + "/order"),
                         {{"Content-Type", "application/x-www-form-urlencoded"}},
                         form.toString(QUrl::FullyEncoded).toUtf8()};
        const HttpResponse placed = awaitTask(http.post(std::move(post)));
        QCOMPARE(placed.status, 201);

        // The orders list has no link of its own in the shells: its address.
        router.go(QStringLiteral("/orders"));
        QTRY_VERIFY_WITH_TIMEOUT(showsText(app.view()->rootObject(), QStringLiteral("T4")), 30000);
        // "Kitchen" in the sidebar.
        QQuickItem* kitchen = shownItem(app.view(), QStringLiteral("sidebarCore7"));
        QVERIFY(kitchen && QMetaObject::invokeMethod(kitchen, "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/kitchen"), 10000);
        // The posted form held only the id p_dosa, so seeing the name here also shows that the
        // order was matched to its product on the way to the kitchen.
        QTRY_VERIFY_WITH_TIMEOUT(showsText(app.view()->rootObject(), QStringLiteral("Masala Dosa")), 30000);

        // Opened to the network: the QR link names the guest address, which serves the page.
        const bool hasAddress = [] {
            // Loopback and link-local addresses are passed over, since another device on the
            // network could not use them to reach this machine; one remaining IPv4 address is
            // enough.
            for (const QHostAddress& address : QNetworkInterface::allAddresses())
                if (!address.isLoopback() && !address.isLinkLocal() && address.protocol() == QAbstractSocket::IPv4Protocol)
                    return true;
            return false;
        }();
        // Skipping ends the method here, so the checks that need no network come before this point
        // and have already run.
        if (!hasAddress)
            QSKIP("This machine has no network address besides loopback");
        // The settings tile, then the workspace's "Store Network".
        QQuickItem* gear = shownItem(app.view(), QStringLiteral("settingsGear"));
        QVERIFY(gear && QMetaObject::invokeMethod(gear, "open"));
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("settingsNav_network")), 10000);
        QVERIFY(click(app.view(), QStringLiteral("settingsNav_network")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/settings/network"), 10000);
        QQuickItem* openSwitch = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((openSwitch = findItem(app.view(), QStringLiteral("openSwitch"))) && openSwitch->isEnabled(), 10000);
        // In Qt Quick Controls toggle() changes the checked state without emitting toggled, which
        // is reserved for the user's own action. The signal is therefore raised by hand, and
        // second, so that its handler finds the new state.
        QVERIFY(QMetaObject::invokeMethod(openSwitch, "toggle"));
        QVERIFY(QMetaObject::invokeMethod(openSwitch, "toggled"));
        // The face is an optional that is filled some time after the switch is thrown; the guest
        // origin may be read only once it holds a value.
        QTRY_VERIFY_WITH_TIMEOUT(cloud->networkFace().has_value(), 10000);
        const QString guests = cloud->networkFace()->guestOrigin();
        QQuickItem* qrEntry = shownItem(app.view(), QStringLiteral("sidebarLink/qr-menu"));
        QVERIFY(qrEntry && QMetaObject::invokeMethod(qrEntry, "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/qr-menu"), 10000);
        QrMenuScreenModel* qrMenu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((qrMenu = viewModelAbove<QrMenuScreenModel>(shownItem(app.view(), "qrMenuScroll"))), 20000);
        // The link has the form guest origin, /app/#/menu/, store id. A browser keeps what follows
        // the # to itself, so the request below asks for the served page at /menu/ and the store
        // id instead.
        QTRY_VERIFY_WITH_TIMEOUT(qrMenu->link().startsWith(guests + "/app/#/menu/" + store), 10000);
        const HttpResponse fromPhone = awaitTask(http.get(HttpRequest{QUrl(guests + "/menu/" + store)}));
        QCOMPARE(fromPhone.status, 200);
        QVERIFY(QString::fromUtf8(fromPhone.body).contains("Masala Dosa"));
    }

    // No one signed in, so no member of the store: the app's own menu page for a table's link
    // lists the store's shown products and sends the order, all through the cloud's guest side.
    void aGuestOrdersInTheAppWithoutSigningIn()
    {
        RunningApp app;
        QVERIFY(app.start());
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        Router& router = app.router();
        // An owner left signed in on this machine signs out first, wherever the start took them
        // (the last page they stayed on comes back).
        QTRY_VERIFY_WITH_TIMEOUT(!router.location().isEmpty() && router.location() != QLatin1String("/loading"), 20000);
        if (router.location() != QLatin1String("/login"))
            awaitTask(app.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        const QString store = QStringLiteral("hotel_anand_bhavan");
        // Writes straight into the cloud's document store, as there is no signed-in user to write
        // through, and waits for the commit so that the data is there before the menu opens.
        const auto put = [cloud](const QString& path, const QVariantMap& data) {
            CommitRequest request;
            request.writes = {WriteOperation::set(path, data, {})};
            awaitTask(cloud->store()->commit(request));
        };
        // The owner is a uid that this test never signs in, which keeps the store foreign to the
        // program's user.
        put("users/" + store, {{"shopName", "Anand Bhavan"}, {"ownerUid", "someone_else"}});
        put("users/" + store + "/products/p_idli", {{"name", "Idli Sambar"}, {"price", 60.0}, {"category", "Mains"}});
        put("users/" + store + "/products/p_staff",
            {{"name", "Staff Meal"}, {"price", 10.0}, {"category", "Mains"}, {"showInQrMenu", false}});

        // What the table's link opens (there is nothing to click to it before signing in).
        router.go("/menu/" + store);
        CustomerMenuScreenModel* menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = viewModelAbove<CustomerMenuScreenModel>(shownItem(app.view(), "customerMenuList"))), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(menu->status(), ScreenModel::Status::Ready, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(showsText(app.view()->rootObject(), QStringLiteral("Idli Sambar")), 20000);
        // These absences mean something only after the wait above has seen Idli Sambar; a page
        // still empty would pass them too.
        QVERIFY(!showsText(app.view()->rootObject(), QStringLiteral("Staff Meal")));
        QVERIFY(!showsText(app.view()->rootObject(), QStringLiteral("Menu unavailable")));
        QTRY_COMPARE_WITH_TIMEOUT(menu->restaurantName(), QStringLiteral("Anand Bhavan"), 20000);

        // Each list row holds an item card, hidden on heading and divider rows.
        QQuickItem* add = nullptr;
        // Only one product of this store is shown, so the first visible add button has to be the
        // one for Idli Sambar.
        QTRY_VERIFY_WITH_TIMEOUT((add = shownIn(app.view()->contentItem(), QStringLiteral("addButton"))), 20000);
        // A real click at the button's middle, mapped from the item's own coordinates to the
        // scene's, which are those the view takes mouse events in.
        QTest::mouseClick(app.view(), Qt::LeftButton, {}, add->mapToScene(QPointF(add->width() / 2, add->height() / 2)).toPoint());
        QTRY_COMPARE(menu->selectedItemCount(), 1);
        QVERIFY(pressItem(app.view(), QStringLiteral("orderSummaryBar")));
        QQuickItem* table = shownItem(app.view(), QStringLiteral("tableField"));
        QVERIFY(table);
        table->setProperty("text", "T2");
        QVERIFY(pressItem(app.view(), QStringLiteral("placeOrderButton")));
        // The selection falling back to zero is the sign that the order went through; reading the
        // store earlier could find no order yet.
        QTRY_COMPARE_WITH_TIMEOUT(menu->selectedItemCount(), 0, 20000);
        // A path without filters returns the store's whole orders collection, so the size of one
        // also rules out a second order from the same press.
        QuerySpec query;
        query.path = "users/" + store + "/orders";
        const QList<StoredDocument> orders = awaitTask(cloud->store()->runQuery(query));
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().data.value("tableName").toString(), QStringLiteral("T2"));
        // The test enters no price for the order, so 60 has to come from the product document
        // written above.
        QCOMPARE(orders.first().data.value("items").toList().first().toMap().value("price").toDouble(), 60.0);
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestGuestMenuApp>(argc, argv);
}

#include "tst_guest_menu_app.moc"
