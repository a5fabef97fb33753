#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/data/demo/local_demo_database.h"
#include "core/modules/service_set.h"
#include "features/menu/screens/customer_menu_screen_model.h"
#include "features/menu/services/public_restaurant_service.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "store/document_store_thread.h"

#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
const QString store = QStringLiteral("hotel_spice");

QStringList namesOf(const CustomerMenuScreenModel& model, const QString& kind)
{
    QStringList names;
    for (const CustomerMenuRow& row : model.rowRecords())
        if (row.kind == kind)
            names.append(kind == QLatin1String("item") ? row.name : row.category);
    return names;
}

// A loopback HTTP server answering every request with `body` as JSON, or, while it is empty,
// taking the request and never answering.
class CannedServer : public QTcpServer
{
public:
    explicit CannedServer(QByteArray initial = {}) : body(std::move(initial))
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    QByteArray body;

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n") || body.isEmpty())
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
};

// The services the guest menu asks for, around one HTTP client.
struct MenuServices
{
    explicit MenuServices(Clock& clock, HttpClient* http, const QString& functionsHost = QStringLiteral("http://127.0.0.1:9"),
                          const QString& webAppHost = QStringLiteral("http://127.0.0.1:9"))
        : database(clock, nullptr), details(http, deployment, clock)
    {
        deployment.cloud.functionsHost = functionsHost;
        deployment.webAppHost = webAppHost;
        set.add(clock);
        set.add(database);
        set.add(std::as_const(deployment));
        set.add(std::as_const(details));
    }

    AppDatabase database;
    DeploymentSettings deployment;
    PublicRestaurantService details;
    ServiceSet set;
};

// A guest's page opened on a link to `storeId`, the local cloud holding the store as a guest
// may not read it, reached with the app's own HTTP client.
struct GuestOnCloud
{
    explicit GuestOnCloud(const QString& storeId) : fixture(clock)
    {
        fixture.cloud.start();
        put("users/" + store, {{"shopName", "Spice Route"}});
        const QList<std::pair<QString, QVariantMap>> products{
            {"p_dal", {{"name", "Dal"}, {"price", 220.0}, {"purchasePrice", 90.0}, {"category", "Mains"},
                       {"dietaryTag", "veg"}, {"allergens", QStringList{"dairy"}}}},
            {"p_chicken", {{"name", "Chicken"}, {"price", 340.0}, {"category", "Mains"}, {"kitchenStation", "Tandoor"}}},
            {"p_lassi", {{"name", "Lassi"}, {"price", 80.0}, {"category", "drinks"}}},
            {"p_papad", {{"name", "Papad"}, {"price", 30.0}}},
            {"p_staff", {{"name", "Staff Meal"}, {"price", 10.0}, {"category", "Mains"}, {"showInQrMenu", false}}},
        };
        for (const auto& [id, data] : products)
            put("users/" + store + "/products/" + id, data);
        services = std::make_unique<MenuServices>(clock, &http, fixture.functionsBaseUrl(), fixture.cloud.origin());
        model = std::make_unique<CustomerMenuScreenModel>(
            services->set, CustomerMenuScreenModel::Inputs{.hotelId = storeId, .restaurant = {}, .preview = false, .demoDatabase = {}});
    }

    void put(const QString& path, const QVariantMap& data)
    {
        CommitRequest request;
        request.writes = {WriteOperation::set(path, data, {})};
        awaitTask(fixture.cloud.store()->commit(request));
    }

    QList<StoredDocument> orders()
    {
        QuerySpec query;
        query.path = "users/" + store + "/orders";
        return awaitTask(fixture.cloud.store()->runQuery(query));
    }

    FakeClock clock;
    LocalCloudFixture fixture;
    CountingHttpClient http;
    std::unique_ptr<MenuServices> services;
    std::unique_ptr<CustomerMenuScreenModel> model;
};
}

// The app's guest menu: what it lists under each filter and tab, the name it shows, the cart's
// badge and total, the order it writes, and the store's details from the local cloud.
class TestCustomerMenuScreen : public QObject
{
    Q_OBJECT

    FakeClock m_clock;

    // A page over a demo database of its own, holding the store and its products.
    std::shared_ptr<LocalDemoDatabase> seeded(const QVariantMap& storeDocument = {{"shopName", "Stored Name"}})
    {
        std::shared_ptr<LocalDemoDatabase> demo = LocalDemoDatabase::create(m_clock);
        const Database database(demo);
        awaitTask(database.doc("users/" + store).set(storeDocument));
        const QList<std::pair<QString, QVariantMap>> products{
            {"p_dal", {{"name", "Dal"}, {"price", 220.0}, {"category", "Mains"}, {"dietaryTag", "veg"}}},
            {"p_chicken", {{"name", "Chicken"}, {"price", 340.0}, {"category", "Mains"}, {"dietaryTag", "nonVeg"}}},
            {"p_lassi", {{"name", "Lassi"}, {"price", 80.0}, {"category", "drinks"}, {"dietaryTag", "veg"}}},
            {"p_papad", {{"name", "Papad"}, {"price", 30.0}}},
            {"p_kheer", {{"name", "Kheer"}, {"price", 120.0}, {"category", "Desserts"}, {"dietaryTag", "jain"}}},
            {"p_staff", {{"name", "Staff Meal"}, {"price", 10.0}, {"category", "Mains"}, {"showInQrMenu", false}}},
        };
        for (const auto& [id, data] : products)
            awaitTask(database.doc("users/" + store + "/products/" + id).set(data));
        return demo;
    }

    static void settle(CustomerMenuScreenModel& model)
    {
        QTRY_VERIFY(model.status() != ScreenModel::Status::Loading);
    }

private slots:
    void listsByFilterAndTab_data()
    {
        QTest::addColumn<QString>("diet");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("all") << "" << "" << QStringList{"Desserts", "Mains", "Other", "drinks"}
                             << QStringList{"Desserts", "Mains", "Other", "drinks"}
                             << QStringList{"Kheer", "Chicken", "Dal", "Papad", "Lassi"};
        QTest::newRow("veg takes jain") << "veg" << "" << QStringList{"Desserts", "Mains", "drinks"}
                                        << QStringList{"Desserts", "Mains", "drinks"}
                                        << QStringList{"Kheer", "Dal", "Lassi"};
        QTest::newRow("non-veg") << "nonVeg" << "" << QStringList{"Mains"} << QStringList{"Mains"}
                                 << QStringList{"Chicken"};
        QTest::newRow("one tab") << "" << "Mains" << QStringList{"Desserts", "Mains", "Other", "drinks"}
                                 << QStringList{"Mains"} << QStringList{"Chicken", "Dal"};
        QTest::newRow("tab the filter empties") << "nonVeg" << "Desserts" << QStringList{"Mains"} << QStringList{}
                                                << QStringList{};
    }

    void listsByFilterAndTab()
    {
        QFETCH(QString, diet);
        QFETCH(QString, category);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, items);
        MenuServices services(m_clock, nullptr);
        CustomerMenuScreenModel model(services.set, {.hotelId = store, .restaurant = {}, .preview = false, .demoDatabase = seeded()});
        settle(model);
        model.selectCategory(category);
        model.selectDiet(diet);
        QCOMPARE(model.categories(), tabs);
        QCOMPARE(namesOf(model, "heading"), headings);
        QCOMPARE(namesOf(model, "item"), items);
        // A filter leaving nothing still shows the menu, not "No items available".
        QCOMPARE(model.status(), ScreenModel::Status::Ready);
        QCOMPARE(model.notice(), QString());
    }

    void namesTheRestaurant_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QVariant>("shopName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the link wins") << "Spice Corner" << QVariant("Stored Name") << "Spice Corner";
        QTest::newRow("blank link") << "   " << QVariant(" Stored Name ") << "Stored Name";
        QTest::newRow("neither") << "" << QVariant() << "Restaurant";
    }

    void namesTheRestaurant()
    {
        QFETCH(QString, link);
        QFETCH(QVariant, shopName);
        QFETCH(QString, shown);
        MenuServices services(m_clock, nullptr);
        QVariantMap document{{"qrMenuTemplate", "premium"}};
        if (shopName.isValid())
            document.insert("shopName", shopName);
        CustomerMenuScreenModel model(services.set, {.hotelId = store, .restaurant = link, .preview = true, .demoDatabase = seeded(document)});
        settle(model);
        QTRY_COMPARE(model.templateKey(), QStringLiteral("premium"));
        QCOMPARE(model.restaurantName(), shown);
        QCOMPARE(model.detailsError(), QString());
    }

    void aStoreWithoutShownProductsHasNoItems()
    {
        MenuServices services(m_clock, nullptr);
        std::shared_ptr<LocalDemoDatabase> demo = LocalDemoDatabase::create(m_clock);
        awaitTask(Database(demo).doc("users/" + store + "/products/p_x").set({{"name", "X"}, {"isAvailable", false}}));
        CustomerMenuScreenModel model(services.set, {.hotelId = store, .restaurant = {}, .preview = true, .demoDatabase = demo});
        settle(model);
        QCOMPARE(model.notice(), QStringLiteral("No items available"));
        // No store document: the menu stays, with the error line.
        QTRY_COMPARE(model.detailsError(), CustomerMenuScreenModel::detailsErrorText);
    }

    void aProductLeavingTheMenuCountsInTheBadgeOnly()
    {
        MenuServices services(m_clock, nullptr);
        const std::shared_ptr<LocalDemoDatabase> demo = seeded();
        CustomerMenuScreenModel model(services.set, {.hotelId = store, .restaurant = {}, .preview = false, .demoDatabase = demo});
        settle(model);
        model.changeQuantity("p_dal", 1);
        model.changeQuantity("p_dal", 1);
        model.changeQuantity("p_lassi", 1);
        QCOMPARE(model.summaryText(), QStringLiteral("View Order  |  ₹520"));
        awaitTask(Database(demo).doc("users/" + store + "/products/p_lassi").update({{"showInQrMenu", false}}));
        QTRY_VERIFY(!namesOf(model, "item").contains("Lassi"));
        QCOMPARE(model.selectedItemCount(), 3);
        QCOMPARE(model.cartTotal(), 440.0);
        model.openCheckout();
        QCOMPARE(model.checkoutLine(), QStringLiteral("3 items  |  Total: ₹440"));
        // "Remove one" at 1 takes the product out of the cart.
        model.changeQuantity("p_lassi", -1);
        QCOMPARE(model.selectedItemCount(), 2);
    }

    void twoPressesPlaceOneOrder()
    {
        MenuServices services(m_clock, nullptr);
        const std::shared_ptr<LocalDemoDatabase> demo = seeded();
        CustomerMenuScreenModel model(services.set, {.hotelId = store, .restaurant = {}, .preview = false, .demoDatabase = demo});
        QSignalSpy messages(&model, &ScreenModel::message);
        QSignalSpy placed(&model, &CustomerMenuScreenModel::orderPlaced);
        settle(model);
        model.changeQuantity("p_chicken", 1);
        model.changeQuantity("p_chicken", 1);
        model.changeQuantity("p_chicken", 1);
        model.openCheckout();
        model.placeOrder("   ", "");
        QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("Enter your table number"));
        model.placeOrder(" T4 ", "  ");
        model.placeOrder(" T4 ", "  ");
        QTRY_COMPARE(placed.size(), 1);
        QCOMPARE(messages.takeLast().at(0).toString(), CustomerMenuScreenModel::demoPlacedText);
        QCOMPARE(model.selectedItemCount(), 0);
        const QuerySnapshot orders = awaitTask(Database(demo).collection("users/" + store + "/orders").get());
        QCOMPARE(orders.size(), 1);
        const QVariantMap order = orders.docs().first().data().value();
        QCOMPARE(order.value("tableName").toString(), QStringLiteral("T4"));
        QVERIFY(order.value("notes").isNull());
        QCOMPARE(order.value("isCustomerOrder").toBool(), true);
        const QVariantMap line = order.value("items").toList().first().toMap();
        QCOMPARE(line.value("productId").toString(), QStringLiteral("p_chicken"));
        QCOMPARE(line.value("quantity").toLongLong(), 3);
        QCOMPARE(line.value("price").toDouble(), 340.0);
    }

    // The public link's details from "getPublicRestaurantName" on the local cloud.
    void takesTheDetailsFromTheCloud_data()
    {
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("templateKey");
        QTest::addColumn<QString>("error");
        QTest::newRow("200") << store << "Spice Route" << "heritage" << "";
        QTest::newRow("404") << "hotel_nowhere" << "Restaurant" << "organic" << CustomerMenuScreenModel::detailsErrorText;
    }

    void takesTheDetailsFromTheCloud()
    {
        QFETCH(QString, storeId);
        QFETCH(QString, name);
        QFETCH(QString, templateKey);
        QFETCH(QString, error);
        FakeClock clock;
        LocalCloudFixture fixture(clock);
        fixture.cloud.start();
        CommitRequest request;
        request.writes = {WriteOperation::set("users/" + store,
                                              {{"shopName", " Spice Route "}, {"shopLogoPath", "https://cdn.example.in/logo.png"},
                                               {"qrMenuTemplate", "heritage"}, {"gstNumber", "29ABCDE1234F1Z5"}}, {})};
        awaitTask(fixture.cloud.store()->commit(request));
        CountingHttpClient http;
        MenuServices services(clock, &http, fixture.functionsBaseUrl());
        CustomerMenuScreenModel model(services.set, {.hotelId = storeId, .restaurant = {}, .preview = false, .demoDatabase = {}});
        // The menu and the details.
        QTRY_COMPARE(http.answered, 2);
        QTRY_COMPARE(model.restaurantName(), name);
        QCOMPARE(model.templateKey(), templateKey);
        QCOMPARE(model.detailsError(), error);
        QCOMPARE(http.lastRequest.headers, HttpHeaders());
        if (error.isEmpty())
            QCOMPARE(model.logoUrl(), QStringLiteral("https://cdn.example.in/logo.png"));
    }

    // A guest's link: the shown products from "getPublicMenu" on the local cloud, read by the
    // app's own HTTP client; an unknown store is the page's "Menu unavailable".
    void aGuestReadsTheMenuFromTheCloud_data()
    {
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the store") << store << QStringList{"Chicken", "Dal", "Papad", "Lassi"} << "";
        QTest::newRow("unknown store") << "hotel_nowhere" << QStringList{} << CustomerMenuScreenModel::unavailableText;
    }

    void aGuestReadsTheMenuFromTheCloud()
    {
        QFETCH(QString, storeId);
        QFETCH(QStringList, items);
        QFETCH(QString, notice);
        GuestOnCloud guest(storeId);
        CustomerMenuScreenModel& model = *guest.model;
        settle(model);
        QCOMPARE(namesOf(model, "item"), items);
        QCOMPARE(model.notice(), notice);
        if (notice.isEmpty()) {
            QCOMPARE(model.categories(), (QStringList{"Mains", "Other", "drinks"}));
            const CustomerMenuRow dal = model.rowRecords().at(2);
            QCOMPARE(dal.name, QStringLiteral("Dal"));
            QCOMPARE(dal.price, QStringLiteral("₹220"));
            QCOMPARE(dal.diet, QStringLiteral("veg"));
            QCOMPARE(dal.allergens, QStringLiteral("Allergens: dairy"));
        }
    }

    // Nothing answers within 15 s on the page's clock: "Menu unavailable", not a spinner for ever.
    void aSilentCloudLeavesTheMenuUnavailable()
    {
        FakeClock clock;
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString host = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
        CountingHttpClient http;
        MenuServices services(clock, &http, host + "/functions/asia-south1", host);
        CustomerMenuScreenModel model(services.set, {.hotelId = store, .restaurant = {}, .preview = false, .demoDatabase = {}});
        QTRY_COMPARE(http.sent, 2);
        QTRY_VERIFY(silent.hasPendingConnections());
        clock.advance(std::chrono::milliseconds(14999));
        QTest::qWait(0);
        QCOMPARE(model.status(), ScreenModel::Status::Loading);
        clock.advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(model.notice(), CustomerMenuScreenModel::unavailableText);
    }

    // A guest's order goes to the served menu's order form: the server builds it from the
    // store's products, once for two presses; one it refuses is the page's failure.
    void aGuestsOrderIsBuiltOnTheServer()
    {
        GuestOnCloud guest(store);
        CustomerMenuScreenModel& model = *guest.model;
        QSignalSpy messages(&model, &ScreenModel::message);
        QSignalSpy placed(&model, &CustomerMenuScreenModel::orderPlaced);
        settle(model);
        model.changeQuantity("p_chicken", 1);
        model.changeQuantity("p_chicken", 1);
        model.openCheckout();
        model.placeOrder(" T4 ", " less+spicy ");
        model.placeOrder(" T4 ", " less+spicy ");
        QTRY_COMPARE(placed.size(), 1);
        QCOMPARE(messages.takeLast().at(0).toString(), CustomerMenuScreenModel::placedText);
        QCOMPARE(model.selectedItemCount(), 0);
        const QList<StoredDocument> orders = guest.orders();
        QCOMPARE(orders.size(), 1);
        const QVariantMap order = orders.first().data;
        QCOMPARE(order.value("tableName").toString(), QStringLiteral("T4"));
        QCOMPARE(order.value("notes").toString(), QStringLiteral("less+spicy"));
        const QVariantMap line = order.value("items").toList().first().toMap();
        QCOMPARE(line.value("productId").toString(), QStringLiteral("p_chicken"));
        QCOMPARE(line.value("quantity").toLongLong(), 2);
        QCOMPARE(line.value("price").toDouble(), 340.0);
        QCOMPARE(line.value("kitchenStation").toString(), QStringLiteral("Tandoor"));

        // The store hides the product after the guest's menu loaded: refused, the cart kept.
        guest.put("users/" + store + "/products/p_lassi",
                  {{"name", "Lassi"}, {"price", 80.0}, {"category", "drinks"}, {"showInQrMenu", false}});
        model.changeQuantity("p_lassi", 1);
        model.openCheckout();
        model.placeOrder("T4", "");
        QTRY_VERIFY(!model.placing());
        QCOMPARE(messages.takeLast().at(0).toString(), CustomerMenuScreenModel::failedText);
        QCOMPARE(model.selectedItemCount(), 1);
        QCOMPARE(placed.size(), 1);
        QCOMPARE(guest.orders().size(), 1);
    }

    void failedDetailsShowTheErrorLine_data()
    {
        QTest::addColumn<QByteArray>("body");   // empty: no answer
        QTest::newRow("not an object") << QByteArray("[\"Spice\"]");
        QTest::newRow("wrong kind") << QByteArray("{\"restaurantName\": 7}");
        QTest::newRow("no answer") << QByteArray();
    }

    void failedDetailsShowTheErrorLine()
    {
        QFETCH(QByteArray, body);
        FakeClock clock;
        CannedServer server(body);
        CountingHttpClient http;
        MenuServices services(clock, &http, server.origin() + "/functions/asia-south1", server.origin());
        CustomerMenuScreenModel model(services.set, {.hotelId = store, .restaurant = "Spice", .preview = false, .demoDatabase = {}});
        // The menu and the details.
        QTRY_COMPARE(http.sent, 2);
        if (body.isEmpty()) {
            QTRY_VERIFY(!server.findChildren<QTcpSocket*>().isEmpty());
            clock.advance(std::chrono::milliseconds(14999));
            QTest::qWait(0);
            QCOMPARE(model.detailsError(), QString());
            clock.advance(std::chrono::milliseconds(1));
        }
        QTRY_COMPARE(model.detailsError(), CustomerMenuScreenModel::detailsErrorText);
        QCOMPARE(model.restaurantName(), QStringLiteral("Spice"));
        QCOMPARE(model.templateKey(), QStringLiteral("organic"));
    }

    void aBlankLogoKeepsTheOneLoaded()
    {
        FakeClock clock;
        const auto details = [](const QString& logo) {
            return QJsonDocument(QJsonObject{{"restaurantName", "Spice"}, {"logoUrl", logo}}).toJson(QJsonDocument::Compact);
        };
        CannedServer server(details("https://cdn.example.in/logo.png"));
        CountingHttpClient http;
        MenuServices services(clock, &http, server.origin() + "/functions/asia-south1", server.origin());
        CustomerMenuScreenModel model(services.set, {.hotelId = store, .restaurant = {}, .preview = false, .demoDatabase = {}});
        QTRY_COMPARE(model.logoUrl(), QStringLiteral("https://cdn.example.in/logo.png"));
        QTRY_COMPARE(http.answered, 2);
        server.body = details("  ");
        model.loadRestaurantName();
        // The menu once, the details twice.
        QTRY_COMPARE(http.answered, 3);
        QTest::qWait(0);
        QCOMPARE(model.logoUrl(), QStringLiteral("https://cdn.example.in/logo.png"));
        QCOMPARE(model.detailsError(), QString());
        QCOMPARE(http.lastRequest.url.query(), QStringLiteral("storeId=") + store);
    }
};

QTEST_MAIN(TestCustomerMenuScreen)
#include "tst_customer_menu_screen.moc"
