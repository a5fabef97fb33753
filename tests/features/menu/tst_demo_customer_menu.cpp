// The demo menu link in the app: the router opens the demo menu only for the demo restaurant
// with "demo=true", in the link's template; the page seeds a database of its own, offers
// "Retry" after a failed seed, keeps the orders placed there to that database and closes it when
// the page goes.
#include "core/data/db/database.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/modules/service_set.h"
#include "features/menu/screens/customer_menu_screen_model.h"
#include "features/menu/screens/demo_customer_menu_screen_model.h"
#include "support/database_test_support.h"
#include "support/demo_shell_window.h"
#include "support/fake_clock.h"
#include "guest_menu_steps.h"

#include <QQuickItem>
#include <QTest>

namespace {

// Both the page's own database and the signed-in demo keep their store at this path, and the tests
// add "/products" and "/orders" to it. A check must therefore pick the right database, as the path
// alone cannot tell the two apart.
const QString storePath = QStringLiteral("users/demo_restaurant");

// The guest menu's view-model of the page on show, once the demo menu has made it.
CustomerMenuScreenModel* guestMenuOf(const DemoShellWindow& shell)
{
    // Climbs from the list through its parents, since the view-model hangs on some item above it.
    // A viewModel of another class converts to null and the climb goes on. Without a list on show
    // the result is null, so callers poll this function instead of calling it once.
    for (QQuickItem* up = shell.named(QStringLiteral("customerMenuList")); up; up = up->parentItem())
        if (auto* model = up->property("viewModel").value<CustomerMenuScreenModel*>())
            return model;
    return nullptr;
}

}  // namespace

class TestDemoCustomerMenu : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;

private slots:
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    // An empty, unknown or differently cased template name falls back to organic. The key column
    // holds the template that results, not the one asked for.
    void seedsTheStoreAndMenu_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("key");
        QTest::newRow("heritage") << "heritage" << "heritage";
        QTest::newRow("classic") << "classic" << "classic";
        QTest::newRow("none") << "" << "organic";
        QTest::newRow("unknown") << "cafe" << "organic";
        QTest::newRow("other case") << "Heritage" << "organic";
    }

    void seedsTheStoreAndMenu()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, key);
        FakeClock clock;
        ServiceSet services;
        services.add(static_cast<Clock&>(clock));
        DemoCustomerMenuScreenModel model(services, templateName, {});
        // Has to be read before the event loop turns: the seed finishes asynchronously, and
        // QTRY_COMPARE on the next line is what lets it run.
        QCOMPARE(model.status(), ScreenModel::Status::Loading);
        QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
        QCOMPARE(model.templateKey(), key);

        const Database database(model.database());
        const DocumentSnapshot store = awaitTask(database.doc(storePath).get());
        // Compares the whole map, so an extra or missing field in the store document fails as
        // well. The stored template is the resolved key: "cafe" is written as "organic".
        QCOMPARE(store.data().value(), (QVariantMap{{"shopName", "Quelmo Demo Kitchen"},
                                                    {"shopLogoPath", "assets/images/demo_shop_profile.png"},
                                                    {"isDemo", true},
                                                    {"qrMenuTemplate", key}}));
        const QList<ProductModel> menu = RestaurantDemoSeed::menuProducts(clock.now());
        const QuerySnapshot products = awaitTask(database.collection(storePath + "/products").get());
        QCOMPARE(products.size(), menu.size());
        const DocumentSnapshot first = awaitTask(database.doc(storePath + "/products/" + menu.first().id).get());
        const QVariantMap written = first.data().value();
        QCOMPARE(written.value("name").toString(), menu.first().name);
        QCOMPARE(written.value("price").toDouble(), menu.first().price);
        QCOMPARE(written.value("imageUrl").toString(), menu.first().imageUrl.value());
    }

    void retriesAFailedSeed()
    {
        FakeClock clock;
        ServiceSet services;
        services.add(static_cast<Clock&>(clock));
        int seeds = 0;
        // Called once for each seed attempt, with seeds counting the calls. On the first call the
        // slash in the id makes the path users/demo_restaurant/products/no/document, five segments
        // instead of four, so it names no document and the seed fails; later calls return the menu
        // unchanged. The lambda holds references to seeds and clock, so both are declared before
        // the model and outlive it.
        const auto menu = [&seeds, &clock] {
            QList<ProductModel> products = RestaurantDemoSeed::menuProducts(clock.now());
            if (seeds++ == 0)
                products.first().id = QStringLiteral("no/document");
            return products;
        };
        DemoCustomerMenuScreenModel model(services, QStringLiteral("heritage"), menu);
        QTRY_COMPARE(model.status(), ScreenModel::Status::Failed);
        QVERIFY2(model.errorText().startsWith(DemoCustomerMenuScreenModel::failedPrefix), qPrintable(model.errorText()));
        // The text must be longer than the prefix, so that a reason follows it.
        QVERIFY(model.errorText().size() > DemoCustomerMenuScreenModel::failedPrefix.size());
        // One batch: nothing of the failed seed stands.
        const Database database(model.database());
        QVERIFY(!awaitTask(database.doc(storePath).get()).exists());

        model.retry();
        QCOMPARE(model.status(), ScreenModel::Status::Loading);
        // A retry during a running seed must start nothing. The count below shows it: one failed
        // seed and one retry make 2, and a second retry that got through would make 3.
        model.retry();
        QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
        QCOMPARE(seeds, 2);
        // This handle was taken before the retry, so finding the store through it shows that the
        // second seed went into the same database.
        QVERIFY(awaitTask(database.doc(storePath).get()).exists());
        QCOMPARE(awaitTask(database.collection(storePath + "/products").get()).size(),
                 RestaurantDemoSeed::menuProducts(clock.now()).size());
    }

    // The order of the query's parameters is free, but the store id and the value "true" have to
    // match exactly. Rows that are refused leave the key empty, as the test returns before
    // comparing it.
    void opensOnlyForTheDemoLink_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("demoMenu");
        QTest::addColumn<QString>("key");
        QTest::newRow("heritage") << "/menu/demo_restaurant?demo=true&template=heritage" << true << "heritage";
        QTest::newRow("premium") << "/menu/demo_restaurant?template=premium&demo=true" << true << "premium";
        QTest::newRow("no template") << "/menu/demo_restaurant?demo=true" << true << "organic";
        QTest::newRow("unknown template") << "/menu/demo_restaurant?demo=true&template=cafe" << true << "organic";
        QTest::newRow("demo in capitals") << "/menu/demo_restaurant?demo=TRUE&template=heritage" << false << "";
        QTest::newRow("demo=1") << "/menu/demo_restaurant?demo=1" << false << "";
        QTest::newRow("no demo") << "/menu/demo_restaurant?template=heritage" << false << "";
        QTest::newRow("another store") << "/menu/hotel_spice?demo=true&template=heritage" << false << "";
    }

    void opensOnlyForTheDemoLink()
    {
        QFETCH(QString, location);
        QFETCH(bool, demoMenu);
        QFETCH(QString, key);
        DemoShellWindow shell(m_page.demo(), location, {1280, 800});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        QTRY_VERIFY(shell.page());
        // Becomes null when the page's view-model is of another class, which is how a refused link
        // is told from the demo menu.
        auto* demo = shell.page()->property("viewModel").value<DemoCustomerMenuScreenModel*>();
        QCOMPARE(demo != nullptr, demoMenu);
        CustomerMenuScreenModel* guest = nullptr;
        // A guest menu appears for each row, refused links included; hasOwnDemo then tells whether
        // it runs on the page's own database.
        QTRY_VERIFY((guest = guestMenuOf(shell)));
        QCOMPARE(guest->hasOwnDemo(), demoMenu);
        if (!demoMenu)
            return;
        // No polling is needed here: the guest menu found above exists only after the seed is
        // done. The guest menu loads its own data afterwards, so its status and template are
        // polled.
        QCOMPARE(demo->status(), ScreenModel::Status::Ready);
        QCOMPARE(demo->templateKey(), key);
        QTRY_COMPARE(guest->status(), ScreenModel::Status::Ready);
        QTRY_COMPARE(guest->templateKey(), key);
        QCOMPARE(guest->restaurantName(), QStringLiteral("Quelmo Demo Kitchen"));
        QVERIFY(!guest->property("preview").toBool());
        QVERIFY(shell.named(QStringLiteral("demoStrip"))->isVisible());
    }

    // The signed-in demo holds the same store: the order goes to the page's database alone,
    // which closes when the page goes.
    void anOrderStaysInThePagesDatabase()
    {
        // Declared outside the block so that the database can still be asked after the window is
        // gone. This reference also keeps the object alive, so the last check can pass only if the
        // database is closed explicitly and not merely released.
        std::shared_ptr<LocalDemoDatabase> own;
        qsizetype before = 0;
        {
            DemoShellWindow shell(m_page.demo(), QStringLiteral("/menu/demo_restaurant?demo=true"), {1280, 800});
            QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
            const Query guestOrders = Database(shell.demo).collection(storePath + "/orders")
                                          .where(FieldPath("isCustomerOrder"), FilterOperator::IsEqualTo, true);
            // Counted before the order is placed, as the signed-in demo may already hold customer
            // orders; the later check compares against this number and not against zero.
            before = awaitTask(guestOrders.get()).size();
            DemoCustomerMenuScreenModel* demo = nullptr;
            QTRY_VERIFY(shell.page() && (demo = shell.page()->property("viewModel").value<DemoCustomerMenuScreenModel*>()));
            own = demo->database();
            // Without this check the order counts below would prove nothing, as both handles could
            // lead to one database.
            QVERIFY(own && own != shell.demo);
            CustomerMenuScreenModel* guest = nullptr;
            QTRY_VERIFY((guest = guestMenuOf(shell)) && guest->status() == ScreenModel::Status::Ready);

            QVERIFY(orderFirstDish(shell, *guest, QStringLiteral("T7")));

            const QuerySnapshot placed = awaitTask(Database(own).collection(storePath + "/orders").get());
            // Exactly one order: the seeded database starts without any, so the guest's order for
            // T7 is the only one.
            QCOMPARE(placed.size(), 1);
            QCOMPARE(placed.docs().first().data()->value("tableName").toString(), QStringLiteral("T7"));
            QCOMPARE(awaitTask(guestOrders.get()).size(), before);
            // Still open while the page lives, so the closing seen after the block comes from the
            // page going.
            QVERIFY(!own->isClosed());
        }
        QVERIFY(own->isClosed());
    }
};

QTEST_MAIN(TestDemoCustomerMenu)
#include "tst_demo_customer_menu.moc"
