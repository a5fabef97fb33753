/*
 * Requests the local cloud's guest pages and public functions over HTTP, and checks both the
 * replies and what they leave in the document store. initTestCase seeds three stores; put() writes
 * further documents straight into the store, and orders() or a query reads them back. Documents
 * stay from one test to the next, so several tests compare counts before and after a request, and
 * some use a store of their own to start clean. The grouping and naming rules are also checked
 * directly on GuestMenu, without a page.
 */
#include "core/data/db/field_transform.h"
#include "domain/guest/guest_menu.h"
#include "models/order_model.h"
#include "store/document_store_thread.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/network_address.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <QUrlQuery>

namespace {
// The store most tests use, with shown, hidden and unavailable products.
const QString kitchen = QStringLiteral("hotel_kitchen");
// Holds a product that the kitchen store must not sell, and serves as the wrong store for a known
// order id.
const QString other = QStringLiteral("hotel_other");
// Its one product is hidden, so its menu exists but has nothing to show.
const QString empty = QStringLiteral("hotel_empty");

// Builds the body of a form post. Values are percent-encoded before QUrlQuery sees them, so "&",
// "=" and "+" stay part of the value: "+91" is sent as "%2B91", where a bare plus would be read as
// a blank. Keys go in unchanged and must not need encoding.
QByteArray form(const QList<std::pair<QString, QString>>& fields)
{
    QUrlQuery query;
    for (const auto& [key, value] : fields)
        query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    return query.toString(QUrl::FullyEncoded).toUtf8();
}
}

// The guest pages of the local cloud over loopback HTTP: the menu as the store holds it, the
// dine-in order built from the store's own products, the order's status, and what a guest may
// not do.
class TestGuestPages : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<LocalCloudFixture> m_fixture;
    CountingHttpClient m_http;

    LocalCloud& cloud() { return m_fixture->cloud; }

    // Writes a document directly into the cloud's store, past the checks that guest requests meet,
    // and waits for the commit so that the next request finds it.
    void put(const QString& path, const QVariantMap& data)
    {
        CommitRequest request;
        request.writes = {WriteOperation::set(path, data, {})};
        awaitTask(cloud().store()->commit(request));
    }

    // Reads back the store's orders with no filter; a store without orders gives an empty list.
    QList<StoredDocument> orders(const QString& storeId)
    {
        QuerySpec query;
        query.path = QStringLiteral("users/%1/orders").arg(storeId);
        return awaitTask(cloud().store()->runQuery(query));
    }

    // Paths are written as they go into the URL, already percent-encoded where a row needs it. No
    // credentials are sent unless the test passes a header.
    HttpResponse get(const QString& path, HttpHeaders headers = {})
    {
        return awaitTask(m_http.send("GET", {QUrl(cloud().origin() + path), std::move(headers)}, {}));
    }

    HttpResponse post(const QString& path, const QByteArray& body)
    {
        return awaitTask(m_http.send(
            "POST", {QUrl(cloud().origin() + path), {{"Content-Type", "application/x-www-form-urlencoded"}}, body}, {}));
    }

    HttpResponse order(const QString& storeId, const QList<std::pair<QString, QString>>& fields)
    {
        return post(QStringLiteral("/menu/%1/order").arg(storeId), form(fields));
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        cloud().start();
        put("users/" + kitchen, {{"shopName", "Spice Route"}, {"qrMenuTemplate", "premium"}});
        // The unit is "piece" here and "pcs" in the order line that
        // orderIsBuiltFromTheStoresProducts expects, so placing an order converts it.
        put("users/" + kitchen + "/products/p_dal",
            {{"name", "Dal Makhani"}, {"price", 220.0}, {"category", "Mains"}, {"unit", "piece"},
             {"kitchenStation", "Tandoor"}});
        // The name contains markup to show that the menu escapes it; the lower-case category tests
        // the order of the groups.
        put("users/" + kitchen + "/products/p_lassi",
            {{"name", "Lassi <script>alert(1)</script>"}, {"price", 80.0}, {"category", "drinks"}, {"unit", "ml"}});
        // Has neither category nor unit, so the menu puts it under "Other".
        put("users/" + kitchen + "/products/p_papad", {{"name", "Papad"}, {"price", 30.0}});
        // This product and the next are left off the menu for different reasons: one is not meant
        // for guests, the other is not available.
        put("users/" + kitchen + "/products/p_secret",
            {{"name", "Staff Meal"}, {"price", 10.0}, {"category", "Mains"}, {"showInQrMenu", false}});
        put("users/" + kitchen + "/products/p_gone",
            {{"name", "Old Curry"}, {"price", 10.0}, {"category", "Mains"}, {"isAvailable", false}});
        put("users/" + other, {{"shopName", "Elsewhere"}});
        put("users/" + other + "/products/p_theirs", {{"name", "Their Dish"}, {"price", 1.0}, {"category", "Mains"}});
        put("users/" + empty, {{"shopName", "Nothing Yet"}});
        put("users/" + empty + "/products/p_hidden", {{"name", "Hidden"}, {"price", 1.0}, {"showInQrMenu", false}});
    }

    void menuShowsTheShownProductsByCategory()
    {
        const HttpResponse reply = get("/menu/" + kitchen);
        QCOMPARE(reply.status, 200);
        const QString html = QString::fromUtf8(reply.body);
        const qsizetype mains = html.indexOf("<h2>Mains</h2>");
        const qsizetype others = html.indexOf("<h2>Other</h2>");
        const qsizetype drinks = html.indexOf("<h2>drinks</h2>");
        // indexOf gives -1 for a missing heading, so this chain proves that all three are there as
        // well as their order. Capitals sort before small letters, which puts "drinks" after
        // "Other".
        QVERIFY(mains > 0 && others > mains && drinks > others);
        QVERIFY(html.contains("Dal Makhani") && html.contains("₹220"));
        QVERIFY(!html.contains("Staff Meal"));
        QVERIFY(!html.contains("Old Curry"));
        // The page's own script tag has a src attribute and does not match this text; a bare tag
        // could only come from the product's name.
        QVERIFY(!html.contains("<script>"));
        QVERIFY(html.contains("Lassi &lt;script&gt;alert(1)&lt;/script&gt;"));
        QVERIFY(html.contains("<h1>Spice Route</h1>"));
        // The premium template's page colour.
        QVERIFY(html.contains("#111413"));
        QVERIFY(reply.header("Content-Security-Policy").contains("default-src 'none'"));
        // The pages' own script alone: nothing inline, nothing from elsewhere.
        QVERIFY(reply.header("Content-Security-Policy").contains("script-src 'self';"));
        QVERIFY(html.contains("<script src=\"/guest.js\" defer></script>"));
        // Counts the opening of script tags whatever their attributes, so the one above is the
        // sole one.
        QCOMPARE(html.count("<script"), 1);
    }

    // Each template's page colour, ink and accent; a key naming no template is organic.
    void menuTakesItsTemplatesColours_data()
    {
        QTest::addColumn<QVariant>("key");   // invalid: none stored
        QTest::addColumn<QStringList>("colours");
        QTest::newRow("heritage") << QVariant("heritage") << QStringList{"#f6ecd5", "#502b13", "#008b50"};
        QTest::newRow("premium") << QVariant("premium") << QStringList{"#111413", "#ffe5a3", "#f5be4f"};
        QTest::newRow("organic") << QVariant("organic") << QStringList{"#f3faf6", "#073c30", "#008b50"};
        QTest::newRow("classic") << QVariant("classic") << QStringList{"#fffcf5", "#123c2a", "#159447"};
        // Keys are matched with their case: "Premium" is not "premium" and gets the organic
        // colours, just as a store without a key does.
        QTest::newRow("no such template") << QVariant("Premium") << QStringList{"#f3faf6", "#073c30", "#008b50"};
        QTest::newRow("none stored") << QVariant() << QStringList{"#f3faf6", "#073c30", "#008b50"};
    }

    void menuTakesItsTemplatesColours()
    {
        QFETCH(QVariant, key);
        QFETCH(QStringList, colours);
        // A store for each row, named after its tag, so one row's template cannot show in another:
        // "none stored" becomes hotel_template_none_stored.
        const QString store = "hotel_template_" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        QVariantMap document{{"shopName", "Palette"}};
        // For the invalid key the field is left out of the document altogether.
        if (key.isValid())
            document.insert("qrMenuTemplate", key);
        put("users/" + store, document);
        put("users/" + store + "/products/p_tea", {{"name", "Tea"}, {"price", 20.0}});
        const HttpResponse reply = get("/menu/" + store);
        QCOMPARE(reply.status, 200);
        // Keeps what lies between the first style tag and its end, so a colour elsewhere in the
        // page cannot satisfy the checks.
        const QString style = QString::fromUtf8(reply.body).section("<style>", 1).section("</style>", 0, 0);
        QVERIFY2(style.contains("body{margin:0;background:" + colours[0] + ";color:" + colours[1]), qPrintable(style));
        QVERIFY2(style.contains("button{background:" + colours[2]), qPrintable(style));
    }

    // The item card's marks as the app's card shows them, the header's pictures, the category
    // tabs in the groups' order and the dietary chips; what a phone may not load stays out.
    void menuCardsCarryTheirMarks()
    {
        const QString store = QStringLiteral("hotel_marks");
        // The logo is an address a phone can load and must appear. The hero picture is a script
        // address and must leave no trace in the page.
        put("users/" + store, {{"shopName", "Marks"}, {"shopLogoPath", "https://cdn.example.in/logo.png"},
                               {"menuHeroImagePath", "javascript:alert(1)"}});
        // Carries all the marks at once. Its tag is "jain", which the card shows as Veg, and its
        // medium spice becomes two chillies.
        put("users/" + store + "/products/p_paneer",
            {{"name", "Paneer Tikka"}, {"price", 260.0}, {"category", "Starters"}, {"dietaryTag", "jain"},
             {"spiceLevel", "medium"}, {"allergens", QStringList{"dairy", "nuts"}}, {"descriptionEn", "Char grilled"},
             {"imageUrl", "https://cdn.example.in/p.png"}, {"isSpecial", true}});
        // The "egg" tag counts as Non-Veg. The picture is a path inside the app, which a guest's
        // phone cannot load, so the card gets no image.
        put("users/" + store + "/products/p_omelette",
            {{"name", "Omelette"}, {"price", 90.0}, {"category", "Mains"}, {"dietaryTag", "egg"},
             {"imageUrl", "assets/omelette.png"}});
        // Has no dietary tag, so its card carries an empty data-diet and no mark.
        put("users/" + store + "/products/p_water", {{"name", "Water"}, {"price", 20.0}, {"category", "Mains"}});
        put("users/" + store + "/products/p_chai", {{"name", "Chai"}, {"price", 30.0}, {"category", "Beverages"}});
        const HttpResponse reply = get("/menu/" + store);
        QCOMPARE(reply.status, 200);
        const QString html = QString::fromUtf8(reply.body);
        // Cuts out one product's card: from its heading back to the nearest card start, then on to
        // the next closing label. The checks thus see one product's marks and not a neighbour's.
        const auto card = [&html](const QString& name) {
            const qsizetype at = html.lastIndexOf("<div class=\"card item\"", html.indexOf("<h3>" + name + "</h3>"));
            return html.mid(at, html.indexOf("</label>", at) - at);
        };
        const QString paneer = card("Paneer Tikka");
        QVERIFY2(paneer.contains("data-diet=\"veg\"") && paneer.contains("title=\"Veg\""), qPrintable(paneer));
        QVERIFY(paneer.contains("<p class=\"spice\">🌶️🌶️</p>"));
        QVERIFY(paneer.contains("<p class=\"allergens\">Allergens: dairy, nuts</p>"));
        QVERIFY(paneer.contains("Char grilled") && paneer.contains("⭐ Special") && paneer.contains("₹260"));
        QVERIFY(paneer.contains("<img class=\"photo\" alt=\"\" src=\"https://cdn.example.in/p.png\">"));
        const QString omelette = card("Omelette");
        QVERIFY(omelette.contains("data-diet=\"nonVeg\"") && omelette.contains("title=\"Non-Veg\""));
        QVERIFY(!omelette.contains("<img") && !omelette.contains("class=\"spice\"") && !omelette.contains("Allergens"));
        const QString water = card("Water");
        QVERIFY(water.contains("data-diet=\"\"") && !water.contains("class=\"diet"));
        QVERIFY(html.contains("<h2>Mains</h2><p class=\"subtitle\">Chef prepared favourites</p>"));
        QVERIFY(html.contains("<h2>Starters</h2><p class=\"subtitle\">Something special, just for you</p>"));
        // Captures the category of each tab button. The pattern allows further class names after
        // "chip", so a highlighted tab is found as well.
        const QRegularExpression tab("<button type=\"button\" class=\"chip[^\"]*\" data-category=\"([^\"]*)\">");
        QStringList tabs;
        for (const QRegularExpressionMatch& match : tab.globalMatch(html))
            tabs.append(match.captured(1));
        // The first tab has an empty category and so belongs to no group; the others follow in the
        // order of the groups.
        QCOMPARE(tabs, (QStringList{"", "Beverages", "Mains", "Starters"}));
        // A cup on the Beverages tab, a pot on its heading; the tabs know more words.
        QVERIFY(html.contains("data-category=\"Beverages\">☕ Beverages</button>"));
        QVERIFY(html.contains("<span class=\"headingIcon\">🍲</span><h2>Beverages</h2>"));
        QVERIFY(html.contains("data-category=\"Starters\">🍜 Starters</button>"));
        QVERIFY(html.contains("<span class=\"headingIcon\">🍲</span><h2>Starters</h2>"));
        QVERIFY(html.contains("data-category=\"Mains\">🍽 Mains</button>"));
        QVERIFY(html.contains("<span class=\"headingIcon\">🍽</span><h2>Mains</h2>"));
        QVERIFY(html.contains("data-diet=\"veg\">🌿 Veg</button>") && html.contains("data-diet=\"nonVeg\">🍜 Non-Veg</button>"));
        QVERIFY(html.contains("<img class=\"logo\" alt=\"\" src=\"https://cdn.example.in/logo.png\">"));
        // Searches the whole page, since the hero picture would stand outside the cards.
        QVERIFY(!html.contains("javascript:"));
    }

    void groupsFollowTheCategoryOrder_data()
    {
        QTest::addColumn<QVariantList>("categories");   // null: no category stored
        QTest::addColumn<QStringList>("groups");
        // A product without a category is sorted under the name "Other", between "Mains" and
        // "drinks".
        QTest::newRow("absent is Other") << QVariantList{"Mains", "drinks", QVariant()} << QStringList{"Mains", "Other", "drinks"};
        // An empty category is also shown as "Other" and shares one group with the absent one, but
        // the group now comes first, because an empty text sorts before "Mains".
        QTest::newRow("empty first") << QVariantList{"Mains", "drinks", QVariant(), ""}
                                     << QStringList{"Other", "Mains", "drinks"};
        // Plain character order, not the alphabet: "Zest" comes before "starters" because of its
        // capital.
        QTest::newRow("upper case first") << QVariantList{"starters", "Zest", "Mains"}
                                          << QStringList{"Mains", "Zest", "starters"};
    }

    void groupsFollowTheCategoryOrder()
    {
        QFETCH(QVariantList, categories);
        QFETCH(QStringList, groups);
        QList<GuestProduct> products;
        for (qsizetype i = 0; i < categories.size(); ++i) {
            QVariantMap data{{"name", QStringLiteral("P%1").arg(i)}, {"price", 10.0}};
            // A null leaves the key out of the document, which is a different case from storing an
            // empty text.
            if (!categories[i].isNull())
                data.insert("category", categories[i]);
            products.append(*GuestProduct::read(QStringLiteral("p%1").arg(i), data));
        }
        QStringList names;
        // The products pass through shownProducts() first, so the groups are built from filtered
        // products, not from the raw list.
        for (const GuestMenuGroup& group : GuestMenu::groups(GuestMenu::shownProducts(products)))
            names.append(group.name);
        QCOMPARE(names, groups);
    }

    void displayedName_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("shown");
        // The name in the link comes first, then the shop's, then the word "Restaurant". Names are
        // trimmed before the choice, so one made of blanks counts as missing.
        QTest::newRow("link wins") << " Link Name " << "Shop" << "Link Name";
        QTest::newRow("blank link") << "   " << " Shop " << "Shop";
        QTest::newRow("neither") << "" << "  " << "Restaurant";
    }

    void displayedName()
    {
        QFETCH(QString, link);
        QFETCH(QString, shop);
        QFETCH(QString, shown);
        QCOMPARE(GuestMenu::displayedName(link, shop), shown);
    }

    void menuNamesAndEmptyStates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("absent");
        // The encoded name decodes to <b>x</b>, which must reach the heading as text and not as
        // markup.
        QTest::newRow("link name escaped") << "/menu/" + kitchen + "?restaurant=%3Cb%3Ex%3C%2Fb%3E" << 200
                                           << "<h1>&lt;b&gt;x&lt;/b&gt;</h1>" << "<b>x</b>";
        QTest::newRow("blank link name") << "/menu/" + kitchen + "?restaurant=%20%20" << 200 << "<h1>Spice Route</h1>"
                                         << "";
        // A known store with nothing to show is still a page with status 200; 404 is kept for
        // stores that do not exist.
        QTest::newRow("nothing shown") << "/menu/" + empty << 200 << "No items available" << "Hidden";
        QTest::newRow("unknown store") << "/menu/hotel_nobody" << 404 << "Restaurant not found" << "";
        // The slash is encoded, so the server gets a single path segment that is no valid id, and
        // answers as it does for an unknown store.
        QTest::newRow("not an id") << "/menu/..%2Fusers" << 404 << "Restaurant not found" << "";
    }

    void menuNamesAndEmptyStates()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QFETCH(QString, absent);
        const HttpResponse reply = get(path);
        QCOMPARE(reply.status, status);
        const QString html = QString::fromUtf8(reply.body);
        QVERIFY2(html.contains(shown), qPrintable(html));
        // Every text contains the empty text, so a row with nothing to exclude has to skip this
        // check.
        if (!absent.isEmpty())
            QVERIFY(!html.contains(absent));
    }

    void orderIsBuiltFromTheStoresProducts()
    {
        const qint64 before = orders(kitchen).size();
        // The fields test several rules together: the lassi is named before the dal, the papad has
        // quantity 0, a price is sent along, and table and notes have blanks around them.
        const HttpResponse reply = order(kitchen, {{"q.p_lassi", "1"},
                                                   {"q.p_dal", "3"},
                                                   {"q.p_papad", "0"},
                                                   {"price", "1"},
                                                   {"table", "  T4 "},
                                                   {"notes", "  less spicy  "}});
        QCOMPARE(reply.status, 201);
        QVERIFY(QString::fromUtf8(reply.body).contains("Order placed. The restaurant will prepare it shortly."));
        const QList<StoredDocument> stored = orders(kitchen);
        QCOMPARE(stored.size(), before + 1);
        // No test above writes an order to this store, so the last document is the one just
        // placed. A new test that does so would have to go below, or this line would need another
        // way to find the order.
        const QVariantMap& data = stored.last().data;
        // The order number is the clock's time in milliseconds, which the fake clock makes
        // predictable.
        const QVariantMap expected{{"orderNumber", m_clock.now().millisecondsSinceEpoch()},
                                   {"tableId", QVariant()},
                                   {"tableName", "T4"},
                                   {"status", "placed"},
                                   {"orderType", "dineIn"},
                                   {"waiterId", QVariant()},
                                   {"waiterName", QVariant()},
                                   {"notes", "less spicy"},
                                   {"currentKotNumber", 1},
                                   {"isRush", false},
                                   {"isCustomerOrder", true},
                                   {"isVip", false}};
        // A missing key also reads as a null variant, so this loop alone cannot tell an absent
        // field from a stored null. The comparison of the keys below does that.
        for (auto field = expected.begin(); field != expected.end(); ++field)
            QVERIFY2(data.value(field.key()) == field.value(), qPrintable(field.key()));
        // The server's time, and nothing beyond the order's own keys (no guest contact).
        QCOMPARE(data.value("createdAt").value<Timestamp>(), m_clock.now());
        QCOMPARE(data.value("updatedAt").value<Timestamp>(), m_clock.now());
        QStringList keys = expected.keys();
        keys << "items" << "createdAt" << "updatedAt";
        // QVariantMap gives its keys in sorted order, so the list with the three added keys has to
        // be sorted to match.
        keys.sort();
        QCOMPARE(data.keys(), keys);
        const QVariantList items = data.value("items").toList();
        // The papad with quantity 0 makes no line, and is no reason to refuse the order either.
        QCOMPARE(items.size(), 2);
        // In the order of the shown products: Mains before drinks.
        const QVariantMap dal = items[0].toMap();
        QCOMPARE(dal.value("productId").toString(), QStringLiteral("p_dal"));
        QCOMPARE(dal.value("name").toString(), QStringLiteral("Dal Makhani"));
        QCOMPARE(dal.value("price").toDouble(), 220.0);
        QCOMPARE(dal.value("quantity").toLongLong(), 3);
        QCOMPARE(dal.value("unit").toString(), QStringLiteral("pcs"));
        QCOMPARE(dal.value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(dal.value("kotNumber").toLongLong(), 1);
        QCOMPARE(dal.value("kitchenStation").toString(), QStringLiteral("Tandoor"));
        // The key must be there and hold null; leaving it out would fail the first half.
        QVERIFY(dal.contains("itemNotes") && dal.value("itemNotes").isNull());
        QVERIFY(dal.contains("preparationStartedAt") && dal.value("preparationStartedAt").isNull());
        QCOMPARE(dal.keys(), (QStringList{"itemNotes", "kitchenStation", "kotNumber", "name", "preparationStartedAt", "price",
                                          "productId", "quantity", "status", "unit"}));
        const QVariantMap lassi = items[1].toMap();
        QCOMPARE(lassi.value("unit").toString(), QStringLiteral("ml"));
        QVERIFY(lassi.value("kitchenStation").isNull());
        // The till's orders read it as any other order, at the store's prices.
        const ReadResult<OrderModel> read = OrderModel::fromFirestore(stored.last().path.section('/', -1), data, m_clock);
        QVERIFY(read.ok());
        // Three times 220 plus 80 is 740. The price of 1 sent with the form has no effect.
        QCOMPARE(read.value().total(), 3 * 220.0 + 80.0);
        QVERIFY(read.value().isCustomerOrder);
        QCOMPARE(read.value().tableName.value_or(QString()), QStringLiteral("T4"));
    }

    void refusedOrdersWriteNothing_data()
    {
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const auto with = [](QList<std::pair<QString, QString>> fields) { return form(fields); };
        QTest::newRow("unknown store") << "hotel_nobody" << with({{"q.p_dal", "1"}, {"table", "T1"}}) << 404;
        // The ids in this row and the next exist in the store, so knowing the id of a product that
        // is not shown does not help to order it.
        QTest::newRow("hidden product") << kitchen << with({{"q.p_secret", "1"}, {"table", "T1"}}) << 400;
        QTest::newRow("unavailable product") << kitchen << with({{"q.p_gone", "1"}, {"table", "T1"}}) << 400;
        // The product exists, but under the other store; products are looked up in the store named
        // by the path.
        QTest::newRow("another store's product") << kitchen << with({{"q.p_theirs", "1"}, {"table", "T1"}}) << 400;
        QTest::newRow("empty table") << kitchen << with({{"q.p_dal", "1"}, {"table", "   "}}) << 400;
        // Product and quantity are valid here, so only the length of the table name can cause the
        // refusal.
        QTest::newRow("long table") << kitchen << with({{"q.p_dal", "1"}, {"table", QString(21, 'T')}}) << 400;
        QTest::newRow("long notes") << kitchen << with({{"q.p_dal", "1"}, {"table", "T1"}, {"notes", QString(501, 'n')}})
                                    << 400;
        QTest::newRow("quantity 10000") << kitchen << with({{"q.p_dal", "10000"}, {"table", "T1"}}) << 400;
        QTest::newRow("negative quantity") << kitchen << with({{"q.p_dal", "-1"}, {"table", "T1"}}) << 400;
        QTest::newRow("not a number") << kitchen << with({{"q.p_dal", "two"}, {"table", "T1"}}) << 400;
        // A zero merely drops its line, as with the papad above, but an order left with no lines
        // at all is refused.
        QTest::newRow("nothing chosen") << kitchen << with({{"q.p_dal", "0"}, {"table", "T1"}}) << 400;
        QList<std::pair<QString, QString>> many{{"table", "T1"}};
        for (int i = 0; i < 101; ++i)
            many.append({QStringLiteral("q.p_%1").arg(i), "1"});
        QTest::newRow("101 lines") << kitchen << with(many) << 400;
        // Notes this long would already be a 400, as the row with 501 characters shows. The 413
        // means that the size of the body is judged before its fields.
        QTest::newRow("oversized body") << kitchen << QByteArray("table=T1&q.p_dal=1&notes=") + QByteArray(70'000, 'x')
                                        << 413;
    }

    void refusedOrdersWriteNothing()
    {
        QFETCH(QString, storeId);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Counted in the kitchen store for each row, including the one that posts to the unknown
        // store; that store is checked separately at the end.
        const qint64 before = orders(kitchen).size();
        const HttpResponse reply = post(QStringLiteral("/menu/%1/order").arg(storeId), body);
        QCOMPARE(reply.status, status);
        // Both 400 and 413 show the same general message; only the missing store has its own.
        QVERIFY(QString::fromUtf8(reply.body).contains(status == 404 ? "Restaurant not found" : "Could not place the order."));
        QCOMPARE(orders(kitchen).size(), before);
        QCOMPARE(orders("hotel_nobody").size(), 0);
    }

    void statusFollowsTheStoredOrder_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("completed");
        // The last column counts the steps marked as done, the current one included: "placed"
        // gives 1 and "served" gives 4.
        QTest::newRow("placed") << "placed" << "Received" << 1;
        QTest::newRow("preparing") << "preparing" << "Preparing" << 2;
        QTest::newRow("ready") << "ready" << "Ready" << 3;
        QTest::newRow("served") << "served" << "Served" << 4;
        // A cancelled order has all four steps marked but none active; the empty text tells the
        // test to expect that.
        QTest::newRow("cancelled") << "cancelled" << "" << 4;
        // A state the page does not know is shown as if the order had just been placed.
        QTest::newRow("unknown state") << "lost" << "Received" << 1;
    }

    void statusFollowsTheStoredOrder()
    {
        QFETCH(QString, state);
        QFETCH(QString, active);
        QFETCH(int, completed);
        // Written directly into the store, since the guest form can only create orders that are
        // "placed". Each row writes to the same id.
        put("users/" + kitchen + "/orders/order_status",
            {{"orderNumber", qint64(1765950000000)}, {"tableName", "T9"}, {"status", state},
             {"items", QVariantList{QVariantMap{{"name", "Dal <i>"}, {"price", 220.0}, {"quantity", qint64(2)}}}}});
        const HttpResponse reply = get("/menu/" + kitchen + "/order/order_status/status");
        QCOMPARE(reply.status, 200);
        const QString html = QString::fromUtf8(reply.body);
        QVERIFY(html.contains("Order #1765950000000") && html.contains("Table: T9"));
        // No total is stored: the page works it out from the lines, 2 times 220 being 440. The
        // name's markup must come out escaped.
        QVERIFY(html.contains("2 x Dal &lt;i&gt;") && html.contains("Total <span class=\"price\">₹440</span>"));
        QCOMPARE(html.count("step done"), completed);
        if (active.isEmpty())
            QVERIFY(!html.contains(" active\""));
        else
            QVERIFY(html.contains(QRegularExpression(" active\">" + active)));
    }

    void unknownOrdersAreNotFound_data()
    {
        QTest::addColumn<QString>("path");
        // The rows vary the id, the store or the form of the id around an order that does exist,
        // so each 404 is due to that one difference.
        QTest::newRow("unknown id") << "/menu/" + kitchen + "/order/order_nobody/status";
        QTest::newRow("altered id") << "/menu/" + kitchen + "/order/order_statuz/status";
        QTest::newRow("another store") << "/menu/" + other + "/order/order_status/status";
        QTest::newRow("not an id") << "/menu/" + kitchen + "/order/..%2F..%2Fx/status";
    }

    void unknownOrdersAreNotFound()
    {
        QFETCH(QString, path);
        // Puts the real order in place first; without it the 404s would prove nothing about the
        // altered id or the other store.
        put("users/" + kitchen + "/orders/order_status", {{"status", "placed"}});
        const HttpResponse reply = get(path);
        QCOMPARE(reply.status, 404);
        QVERIFY(QString::fromUtf8(reply.body).contains("Order not found"));
    }

    void aPlacedOrderShowsItsStatus()
    {
        const HttpResponse placed = order(kitchen, {{"q.p_dal", "1"}, {"table", "T2"}});
        QCOMPARE(placed.status, 201);
        const QString html = QString::fromUtf8(placed.body);
        // Takes the status link from the confirmation page as a guest would. get() puts the
        // cloud's origin in front, so the link has to be a path.
        const QRegularExpressionMatch link = QRegularExpression("href=\"([^\"]+/status)\"").match(html);
        QVERIFY(link.hasMatch());
        const HttpResponse status = get(link.captured(1));
        QCOMPARE(status.status, 200);
        QVERIFY(QString::fromUtf8(status.body).contains("Table: T2"));
    }

    void lookupListsTheNewestTenUnderTheExactPhone()
    {
        const QString phone = "98450 12345";
        // Twelve orders a minute apart, with the twelfth the newest. The page shows ten, so 12
        // down to 3 are listed and the two oldest drop out.
        for (int i = 1; i <= 12; ++i) {
            QVariantMap order{{"customerPhone", phone},
                              {"createdAt", QVariant::fromValue(Timestamp::fromMilliseconds(1767225600000 + i * 60000))},
                              {"items", QVariantList(i % 3 + 1, QVariantMap{{"name", "Dal"}})}};
            // The tenth order gets no number, and orders other than the eleventh and twelfth get
            // no status, to show what the page puts in their place.
            if (i != 10)
                order.insert("orderNumber", 100 + i);
            if (i == 12)
                order.insert("status", "preparing");
            if (i == 11)
                order.insert("status", "ready");
            put(QStringLiteral("users/%1/orders/lookup_%2").arg(kitchen).arg(i, 2, 10, QLatin1Char('0')), order);
        }
        // The same phone written with its country code. The lookup compares the text exactly, so
        // this order must not be found.
        put("users/" + kitchen + "/orders/lookup_other", {{"customerPhone", "+91 98450 12345"}, {"orderNumber", 999}});
        // Blanks around the phone are trimmed, while the one inside it is kept as part of the
        // stored text.
        const HttpResponse reply = post("/order/" + kitchen, form({{"phone", "  " + phone + " "}}));
        QCOMPARE(reply.status, 200);
        const QString html = QString::fromUtf8(reply.body);
        // Captures the chip's colour, its label, the order number and the number of items; the
        // loop joins them as number, label, colour, items.
        QRegularExpression card("<span class=\"chip (\\w+)\">([^<]+)</span><h3>Order #(\\d+)</h3><p class=\"muted\">(\\d+) items");
        QStringList cards;
        for (const QRegularExpressionMatch& match : card.globalMatch(html))
            cards.append(match.captured(3) + " " + match.captured(2) + " " + match.captured(1) + " " + match.captured(4));
        QCOMPARE(cards.size(), 10);
        // The number of items is i % 3 + 1, so the twelfth order has 1, the eleventh 3 and the
        // tenth 2. This ties each card to its own document.
        QCOMPARE(cards.first(), QStringLiteral("112 PREPARING orange 1"));
        QCOMPARE(cards.at(1), QStringLiteral("111 READY green 3"));
        // The third newest has no number: its place in the list stands in for it.
        QCOMPARE(cards.at(2), QStringLiteral("3 UNKNOWN grey 2"));
        // The tenth card is the third order, number 103, with 3 % 3 + 1 = 1 item.
        QCOMPARE(cards.last(), QStringLiteral("103 UNKNOWN grey 1"));
        QVERIFY(!html.contains("999"));

        // The digits end the stored phone, but a part of a number finds nothing.
        const HttpResponse none = post("/order/" + kitchen, form({{"phone", "12345"}}));
        QVERIFY(QString::fromUtf8(none.body).contains("No orders found for this phone number"));
        QCOMPARE(get("/order/hotel_nowhere").status, 404);
        QVERIFY(QString::fromUtf8(get("/order/" + kitchen).body).contains("Enter your phone number to track orders"));
    }

    // The app's guest menu asks for the store's public details; nothing else of the store leaves.
    void publicDetailsCarryOnlyTheirFields()
    {
        // The tax number and the owner's id are stored so that the test can show they stay behind.
        put("users/hotel_details", {{"shopName", "Spice Route"}, {"shopLogoPath", "https://cdn.example.in/l.png"},
                                    {"menuHeroImagePath", "https://cdn.example.in/h.png"}, {"qrMenuTemplate", "classic"},
                                    {"gstNumber", "29ABCDE1234F1Z5"}, {"ownerUid", "owner1"}});
        const HttpResponse reply = get("/functions/asia-south1/getPublicRestaurantName?storeId=hotel_details");
        QCOMPARE(reply.status, 200);
        const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
        // Compares the whole object, so one additional field in the reply would fail the test.
        QCOMPARE(body, (QJsonObject{{"restaurantName", "Spice Route"}, {"logoUrl", "https://cdn.example.in/l.png"},
                                    {"heroImageUrl", "https://cdn.example.in/h.png"}, {"qrMenuTemplate", "classic"}}));
        QCOMPARE(get("/functions/asia-south1/getPublicRestaurantName?storeId=hotel_nowhere").status, 404);
        // An id that is not well formed gets the same answer as a store that does not exist.
        QCOMPARE(get("/functions/asia-south1/getPublicRestaurantName?storeId=..%2Fusers").status, 404);
        // The store exists and the same request without a token succeeds, so the header alone
        // causes the 400.
        QCOMPARE(get("/functions/asia-south1/getPublicRestaurantName?storeId=hotel_details",
                     {{"Authorization", "Bearer some-token"}}).status, 400);
    }

    // The app's guest menu asks for the shown products: their displayed fields and nothing of
    // the store's own (costs, units, stations), nor anything of an unknown store.
    void publicMenuCarriesOnlyShownProductsDisplayedFields()
    {
        const QString store = QStringLiteral("hotel_public");
        put("users/" + store, {{"shopName", "Spice Route"}});
        // Mixes fields the menu displays with ones it must not pass on: purchase price, unit,
        // kitchen station, stock and barcode.
        put("users/" + store + "/products/p_dal",
            {{"name", "Dal"}, {"price", 220.0}, {"purchasePrice", 90.0}, {"category", "Mains"}, {"unit", "pack"},
             {"kitchenStation", "Tandoor"}, {"descriptionEn", "Slow cooked"}, {"imageUrl", "https://cdn.example.in/d.png"},
             {"dietaryTag", "veg"}, {"spiceLevel", "medium"}, {"allergens", QStringList{"dairy"}}, {"isSpecial", true},
             {"stockQuantity", 12}, {"barcode", "8901234"}});
        // Has just a name and prices, to show which fields get a default and which are left out.
        put("users/" + store + "/products/p_papad", {{"name", "Papad"}, {"price", 30.0}, {"purchasePrice", 5.0}});
        put("users/" + store + "/products/p_staff",
            {{"name", "Staff Meal"}, {"price", 10.0}, {"category", "Mains"}, {"showInQrMenu", false}});
        put("users/" + store + "/products/p_gone", {{"name", "Old Curry"}, {"price", 10.0}, {"isAvailable", false}});
        const QString path = "/functions/asia-south1/getPublicMenu?storeId=";
        const HttpResponse reply = get(path + store);
        QCOMPARE(reply.status, 200);
        const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
        // The Papad is given a category, dietary tag, spice level and special flag by default,
        // while its missing description, picture and allergens have no keys at all. "Mains" comes
        // before "Other", as on the menu page.
        const QJsonArray expected{
            QJsonObject{{"id", "p_dal"}, {"name", "Dal"}, {"price", 220}, {"category", "Mains"}, {"descriptionEn", "Slow cooked"},
                        {"imageUrl", "https://cdn.example.in/d.png"}, {"dietaryTag", "veg"}, {"spiceLevel", "medium"},
                        {"allergens", QJsonArray{"dairy"}}, {"isSpecial", true}},
            QJsonObject{{"id", "p_papad"}, {"name", "Papad"}, {"price", 30}, {"category", "Other"}, {"dietaryTag", "none"},
                        {"spiceLevel", "na"}, {"isSpecial", false}}};
        QCOMPARE(body, (QJsonObject{{"products", expected}}));

        // The last id is empty. All three get the same body, so a caller cannot tell a malformed
        // id from an unknown store.
        for (const QString& unknown : {QStringLiteral("hotel_nowhere"), QStringLiteral("..%2Fusers"), QString()}) {
            const HttpResponse missing = get(path + unknown);
            QCOMPARE(missing.status, 404);
            QCOMPARE(QJsonDocument::fromJson(missing.body).object(), (QJsonObject{{"error", "Restaurant not found"}}));
        }
        QCOMPARE(get(path + store, {{"Authorization", "Bearer some-token"}}).status, 400);
    }

    // Guest pages take no credentials: a token gets a 400 and no part of the menu, although the
    // page is open to anyone without one.
    void credentialsAreRefused()
    {
        const HttpResponse reply = get("/menu/" + kitchen, {{"Authorization", "Bearer some-token"}});
        QCOMPARE(reply.status, 400);
        QVERIFY(!QString::fromUtf8(reply.body).contains("Dal Makhani"));
    }

    void feedbackIsCreatedNeverReplaced()
    {
        const QString path = "/rate/" + kitchen;
        const QByteArray entry = form({{"name", "  Asha "}, {"reason", " Too salty "}, {"food", "2.5"},
                                       {"service", "5"}, {"ambiance", "1"}});
        // The same entry is sent twice. Both must be accepted and stored under ids of their own,
        // so the second cannot overwrite the first.
        QCOMPARE(post(path, entry).status, 201);
        const HttpResponse again = post(path, entry);
        QCOMPARE(again.status, 201);
        QVERIFY(QString::fromUtf8(again.body).contains("Thank you for your feedback!"));
        QuerySpec query;
        query.path = QStringLiteral("users/%1/feedback").arg(kitchen);
        const QList<StoredDocument> stored = awaitTask(cloud().store()->runQuery(query));
        // An exact count, which holds because no test above writes feedback for this store.
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored[0].path != stored[1].path);
        QVERIFY(stored[0].path.section('/', -1).startsWith("fb_"));
        const QVariantMap& data = stored[0].data;
        QCOMPARE(data.value("customerName").toString(), QStringLiteral("Asha"));
        QCOMPARE(data.value("comments").toString(), QStringLiteral("Too salty"));
        // A half is a valid rating; 3.3 is refused in the rows below.
        QCOMPARE(data.value("foodRating").toDouble(), 2.5);
        QCOMPARE(data.value("serviceRating").toDouble(), 5.0);
        QCOMPARE(data.value("ambianceRating").toDouble(), 1.0);
        // These keys are stored as null for a guest's entry, not left out.
        for (const char* key : {"orderId", "billId", "customerPhone"})
            QVERIFY2(data.contains(key) && data.value(key).isNull(), key);
        QVERIFY(data.value("createdAt").isValid());
    }

    void refusedFeedbackWritesNothing_data()
    {
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const auto with = [](QList<std::pair<QString, QString>> fields) { return form(fields); };
        // A blank name gets the page's own wording, while the other 400s share a general message.
        QTest::newRow("blank name") << kitchen << with({{"name", "  "}, {"reason", "Good"}}) << 400
                                    << "<p class=\"card\" id=\"message\">Please enter your name and reason.</p>";
        QTest::newRow("long name") << kitchen << with({{"name", QString(101, 'a')}, {"reason", "Good"}}) << 400
                                   << "Failed to submit: ";
        QTest::newRow("long reason") << kitchen << with({{"name", "Asha"}, {"reason", QString(1001, 'r')}}) << 400
                                     << "Failed to submit: ";
        // 5.5 is a half step like the accepted 2.5, so it fails for being above 5. The 3.3 in the
        // next row lies within the range and fails for its step.
        QTest::newRow("rating 5.5") << kitchen << with({{"name", "Asha"}, {"reason", "Good"}, {"food", "5.5"}}) << 400
                                    << "Failed to submit: ";
        QTest::newRow("rating 3.3") << kitchen << with({{"name", "Asha"}, {"reason", "Good"}, {"service", "3.3"}})
                                    << 400 << "Failed to submit: ";
        QTest::newRow("oversized body") << kitchen << QByteArray("name=A&reason=") + QByteArray(70'000, 'x') << 413
                                        << "Failed to submit: ";
        // The entry is complete with all three ratings, so the missing store is what gets it
        // refused.
        QTest::newRow("unknown store") << "hotel_nobody"
                                       << with({{"name", "Asha"}, {"reason", "Good"}, {"food", "4"}, {"service", "4"},
                                                {"ambiance", "4"}})
                                       << 404 << "Restaurant not found";
    }

    void refusedFeedbackWritesNothing()
    {
        QFETCH(QString, storeId);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QuerySpec query;
        query.path = QStringLiteral("users/%1/feedback").arg(storeId);
        // Counted for the store the row posts to, so the unknown store is checked for stray
        // documents as well.
        const qsizetype before = awaitTask(cloud().store()->runQuery(query)).size();
        const HttpResponse reply = post("/rate/" + storeId, body);
        QCOMPARE(reply.status, status);
        QVERIFY2(QString::fromUtf8(reply.body).contains(message), reply.body.constData());
        QCOMPARE(awaitTask(cloud().store()->runQuery(query)).size(), before);
        // A refused entry brings the form back with what was typed.
        if (status == 400) {
            // Decodes the reason from the body that was sent, so the check follows each row's own
            // text instead of repeating it in the table.
            const QString reason = QUrlQuery(QString::fromUtf8(body)).queryItemValue("reason", QUrl::FullyDecoded);
            QVERIFY(QString::fromUtf8(reply.body).contains("Submit Feedback"));
            QVERIFY(QString::fromUtf8(reply.body).contains(">" + reason + "</textarea>"));
        }
    }

    void feedbackFormNamesTheRestaurant_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("heading");
        QTest::newRow("no restaurant") << "/rate/" + kitchen << "Our Restaurant";
        // The heading is made from the link's name: hyphens and underscores become blanks, and
        // each word gets a capital.
        QTest::newRow("slug") << "/rate/" + kitchen + "?restaurant=spice-garden_hotel" << "Spice Garden Hotel";
        QTest::newRow("blanks") << "/rate/" + kitchen + "?restaurant=%20royal%20%20%20dine%20" << "Royal Dine";
        // Only the first letter of a word is raised and the rest is left alone, so "ABC" stays as
        // it is and "def" becomes "Def".
        QTest::newRow("mixed case") << "/rate/" + kitchen + "?restaurant=ABC-def" << "ABC Def";
        QTest::newRow("markup") << "/rate/" + kitchen + "?restaurant=%3Cb%3Ex" << "&lt;b&gt;x";
        // This path takes the store from the id parameter, where the other takes it from the path.
        QTest::newRow("feedback.html") << "/feedback.html?id=" + kitchen + "&restaurant=spice-garden" << "Spice Garden";
        // The form appears without the store having to exist; a missing store is refused when the
        // entry is sent.
        QTest::newRow("unknown store still shows") << "/rate/hotel_nobody" << "Our Restaurant";
    }

    void feedbackFormNamesTheRestaurant()
    {
        QFETCH(QString, path);
        QFETCH(QString, heading);
        const HttpResponse reply = get(path);
        QCOMPARE(reply.status, 200);
        const QString html = QString::fromUtf8(reply.body);
        QVERIFY2(html.contains("<h1>" + heading + "</h1>"), qPrintable(html));
        QVERIFY(html.contains("Rate your experience") && html.contains("Submit Feedback"));
        QVERIFY(html.contains("action=\"/rate/"));
    }

    void reservationsKeepThePagesLimits_data()
    {
        QTest::addColumn<QString>("guests");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("status");
        // The rows stand on both sides of each limit: 1 and 20 guests pass while 0 and 21 do not,
        // and 30 days ahead passes while 31 does not.
        QTest::newRow("0 guests") << "0" << 1 << "" << 400;
        QTest::newRow("1 guest") << "1" << 1 << "" << 201;
        QTest::newRow("20 guests") << "20" << 1 << "Window seat" << 201;
        QTest::newRow("21 guests") << "21" << 1 << "" << 400;
        QTest::newRow("not a number") << "many" << 1 << "" << 400;
        QTest::newRow("yesterday") << "2" << -1 << "" << 400;
        QTest::newRow("30 days ahead") << "2" << 30 << "" << 201;
        QTest::newRow("31 days ahead") << "2" << 31 << "" << 400;
        QTest::newRow("blank notes") << "2" << 2 << "   " << 201;
    }

    void reservationsKeepThePagesLimits()
    {
        QFETCH(QString, guests);
        QFETCH(int, days);
        QFETCH(QString, notes);
        QFETCH(int, status);
        QuerySpec query;
        query.path = QStringLiteral("users/%1/reservations").arg(kitchen);
        // Keeps the documents and not just their number, so the new one can be picked out by its
        // path afterwards.
        const QList<StoredDocument> before = awaitTask(cloud().store()->runQuery(query));
        // Counted from the fake clock and at its time of day, so a row's days are whole days from
        // the cloud's own present.
        const QDateTime at = m_clock.now().toDateTime().addDays(days);
        const HttpResponse reply = post("/reserve/" + kitchen, form({{"name", " Ravi "},
                                                                    {"phone", " +91 98765 43210 "},
                                                                    {"date", at.date().toString(Qt::ISODate)},
                                                                    {"time", at.time().toString("HH:mm")},
                                                                    {"guests", guests},
                                                                    {"notes", notes}}));
        QCOMPARE(reply.status, status);
        const QList<StoredDocument> after = awaitTask(cloud().store()->runQuery(query));
        if (status != 201) {
            QVERIFY(QString::fromUtf8(reply.body).contains("Failed to submit reservation: "));
            QCOMPARE(after.size(), before.size());
            return;
        }
        QVERIFY(QString::fromUtf8(reply.body).contains("Reservation Request Sent!"));
        QCOMPARE(after.size(), before.size() + 1);
        QVariantMap data;
        for (const StoredDocument& document : after) {
            // The new reservation is the one whose path was not there before, which makes no
            // assumption about the order of the query's results.
            if (std::none_of(before.begin(), before.end(), [&](const StoredDocument& old) { return old.path == document.path; }))
                data = document.data;
        }
        QCOMPARE(data.value("customerName").toString(), QStringLiteral("Ravi"));
        // Outer blanks are trimmed, but the plus and the inner blanks must survive both the form's
        // encoding and the store.
        QCOMPARE(data.value("customerPhone").toString(), QStringLiteral("+91 98765 43210"));
        QCOMPARE(data.value("guestCount").toLongLong(), guests.toLongLong());
        QCOMPARE(data.value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(data.value("isCustomerBooking").toBool(), true);
        // The form sends hours and minutes only, so the seconds of the clock's time are cut off
        // before comparing.
        QCOMPARE(data.value("dateTime").value<Timestamp>().toDateTime(), QDateTime(at.date(), QTime(at.time().hour(), at.time().minute())));
        // Notes made of blanks are stored as null, with the key present, rather than as an empty
        // text.
        if (notes.trimmed().isEmpty())
            QVERIFY(data.contains("notes") && data.value("notes").isNull());
        else
            QCOMPARE(data.value("notes").toString(), notes);
    }

    void reservationRefusals()
    {
        const QDateTime at = m_clock.now().toDateTime().addDays(1);
        const QString date = at.date().toString(Qt::ISODate);
        // All the fields are filled in properly, so the 404 is due to the store, and the query
        // after it shows that nothing was written there.
        QCOMPARE(post("/reserve/hotel_nobody", form({{"name", "Ravi"}, {"phone", "1"}, {"date", date}, {"time", "19:00"},
                                                     {"guests", "2"}})).status,
                 404);
        QuerySpec nobody;
        nobody.path = QStringLiteral("users/hotel_nobody/reservations");
        QCOMPARE(awaitTask(cloud().store()->runQuery(nobody)).size(), 0);
        // The phone consists of blanks, which counts as missing after trimming.
        const HttpResponse blank = post("/reserve/" + kitchen, form({{"name", "Ravi"}, {"phone", "  "}, {"date", date},
                                                                    {"time", "19:00"}, {"guests", "2"}}));
        QCOMPARE(blank.status, 400);
        // The page's own words, over the form as it was sent.
        const QString kept = QString::fromUtf8(blank.body);
        QVERIFY2(kept.contains("<p class=\"card\" id=\"message\">Name and phone number are required</p>"), qPrintable(kept));
        QVERIFY(kept.contains("name=\"name\" maxlength=\"100\" required value=\"Ravi\"") && kept.contains("value=\"" + date + "\""));
        // The last day the page offers, late in its evening.
        const QString lastDay = m_clock.now().toDateTime().addDays(30).date().toString(Qt::ISODate);
        // The page's own limit must match what the server accepts. 23:59 on that day can be more
        // than thirty times 24 hours away, so the limit goes by calendar days.
        QVERIFY2(QString::fromUtf8(get("/reserve/" + kitchen).body).contains("max=\"" + lastDay + "\""), qPrintable(lastDay));
        QCOMPARE(post("/reserve/" + kitchen, form({{"name", "Ravi"}, {"phone", "1"}, {"date", lastDay}, {"time", "23:59"},
                                                   {"guests", "2"}})).status,
                 201);
        // As with feedback, the form itself opens for an unknown store.
        const HttpResponse page = get("/reserve/hotel_nobody");
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.body).contains("Reserve Table"));
    }

    // The menu and its order on the guest front, as a phone on the restaurant's network opens
    // them; a request with a token is refused there.
    void guestFrontServesThePages()
    {
        // The guest front needs an address other than loopback, so a machine without one skips the
        // test instead of failing it.
        const QString address = networkAddressOfThisMachine();
        if (address.isEmpty())
            QSKIP("This machine has no network address besides loopback");
        cloud().openToNetwork(address);
        const QString guestOrigin = cloud().networkFace()->guestOrigin();
        // Sent with a full address, because get() and post() go to the loopback origin and would
        // miss the guest front.
        const HttpResponse menu = awaitTask(m_http.send("GET", {QUrl(guestOrigin + "/menu/" + kitchen)}, {}));
        QCOMPARE(menu.status, 200);
        QVERIFY(QString::fromUtf8(menu.body).contains("Dal Makhani"));
        const HttpResponse placed = awaitTask(m_http.send(
            "POST", {QUrl(guestOrigin + "/menu/" + kitchen + "/order"),
                     {{"Content-Type", "application/x-www-form-urlencoded"}}, form({{"q.p_dal", "1"}, {"table", "T7"}})},
            {}));
        QCOMPARE(placed.status, 201);
        // Here the token comes in the address and not in a header, and it has to be refused in
        // that form too.
        const HttpResponse withToken = awaitTask(m_http.send(
            "GET", {QUrl(guestOrigin + "/menu/" + kitchen + "?access_token=abc")}, {}));
        QVERIFY(withToken.status >= 400);
        QVERIFY(!QString::fromUtf8(withToken.body).contains("Dal Makhani"));
        // Closes the front again, so that later tests find the cloud as the earlier ones did.
        cloud().closeToNetwork();
    }

    void theDemoLinkShowsTheSeedsMenuAndStoresNoOrder()
    {
        // No test puts this store into the database: its menu comes from the demo itself, and the
        // link's parameters select the demo and the template.
        const QString link = "/menu/" + GuestMenu::demoStoreId + "?demo=true&template=premium";
        const HttpResponse menu = get(link);
        QCOMPARE(menu.status, 200);
        const QString html = QString::fromUtf8(menu.body);
        QVERIFY(html.contains("<h1>" + GuestMenu::demoStoreName + "</h1>"));
        QVERIFY(html.contains(GuestMenu::demoStripText));
        QVERIFY(html.contains("#111413"));
        // The order form has to keep the link's parameters, or the order would go to a store that
        // does not exist. The "&" is escaped because it stands inside an HTML attribute.
        QVERIFY(html.contains("action=\"/menu/demo_restaurant/order?demo=true&amp;template=premium\""));
        // Takes the name of a quantity field from the page, so the test does not depend on which
        // products the demo contains.
        const QRegularExpressionMatch field = QRegularExpression("name=\"(q\\.[^\"]+)\"").match(html);
        QVERIFY(field.hasMatch());
        const QString orderPath = "/menu/" + GuestMenu::demoStoreId + "/order?demo=true&template=premium";
        const HttpResponse placed = post(orderPath, form({{field.captured(1), "2"}, {"table", "T4"}}));
        // Status 200 and not the 201 of a real order, because nothing is created.
        QCOMPARE(placed.status, 200);
        QVERIFY(QString::fromUtf8(placed.body).contains(GuestMenu::demoPlacedText));
        // The demo applies the usual checks: an empty table is refused, and so is a product of
        // another store.
        QCOMPARE(post(orderPath, form({{field.captured(1), "2"}, {"table", ""}})).status, 400);
        QCOMPARE(post(orderPath, form({{"q.p_dal", "1"}, {"table", "T4"}})).status, 400);
        QVERIFY(orders(GuestMenu::demoStoreId).isEmpty());
        // Without "demo=true" the id is a store like any other, and no store holds it.
        QCOMPARE(get("/menu/" + GuestMenu::demoStoreId).status, 404);
    }

    void guestWritesAreLimitedPerStore()
    {
        // A store of its own, since the limit is counted per store: the orders of other tests do
        // not use it up, and these thirty do not block them.
        put("users/hotel_busy", {{"shopName", "Busy"}});
        put("users/hotel_busy/products/p_tea", {{"name", "Tea"}, {"price", 20.0}});
        // The clock stands still during the loop, so all thirty orders fall within the same
        // period.
        for (int i = 0; i < 30; ++i)
            QCOMPARE(order("hotel_busy", {{"q.p_tea", "1"}, {"table", "T1"}}).status, 201);
        // The 31st order is turned away with 429, and the count below shows that it was not
        // stored.
        QCOMPARE(order("hotel_busy", {{"q.p_tea", "1"}, {"table", "T1"}}).status, 429);
        QCOMPARE(orders("hotel_busy").size(), 30);
        // Once the clock is 61 seconds further on, the earlier orders no longer count and the
        // store accepts one again.
        m_clock.advance(std::chrono::seconds(61));
        QCOMPARE(order("hotel_busy", {{"q.p_tea", "1"}, {"table", "T1"}}).status, 201);
    }
};

QTEST_GUILESS_MAIN(TestGuestPages)
#include "tst_guest_pages.moc"
