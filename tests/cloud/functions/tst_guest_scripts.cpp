/*
 * Drives the guest pages in a headless browser against a local cloud and checks both what the
 * pages show and what reaches the document store. One cloud and one browser, made in initTestCase,
 * serve all the tests, so documents written by one test are still there for the next. Seeds go
 * straight into the store through put(); the tests then act by running JavaScript in the page,
 * wait for a condition and read back through text() or stored(). Qt Test runs the slots in the
 * order they are declared, and the order count in the first test relies on that.
 */
#include "domain/guest/guest_menu.h"
#include "store/document_store_thread.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/headless_browser.h"

#include <QFile>
#include <QTest>

namespace {
// The store id behind the shared seeds. The chips test uses a store of its own, because another
// product under this id would change the count of three that the first test waits for.
const QString kitchen = QStringLiteral("hotel_script");

// Makes a single-quoted JavaScript literal: Ravi's becomes 'Ravi\'s'. Double quotes need no escape
// inside it, so selectors such as button[title="Add one"] pass unchanged. Apostrophes are all it
// escapes, so the text must hold no backslash or line break.
QString quoted(const QString& text)
{
    // The copy is needed because replace() changes the string it is called on, and text is const.
    return QStringLiteral("'") + QString(text).replace(QLatin1Char('\''), QStringLiteral("\\'")) + QLatin1Char('\'');
}
}

// The guest pages' script in a real headless browser on the local cloud: the menu's steppers
// and summary, an order placed from it, the status page's refresh, and the feedback and
// reservation forms reaching their thanks.
class TestGuestScripts : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Declared before the browser, so that even without cleanupTestCase the browser would be
    // destroyed first, members being destroyed in reverse order.
    std::unique_ptr<LocalCloudFixture> m_fixture;
    std::unique_ptr<HeadlessBrowser> m_browser;

    // Both accessors dereference without a check, so they may be used only between initTestCase
    // and cleanupTestCase.
    LocalCloud& cloud() { return m_fixture->cloud; }
    HeadlessBrowser& browser() { return *m_browser; }

    // Commits a single write and waits for it, so the document is in the store before the next
    // page load or check.
    void put(const QString& path, const QVariantMap& data)
    {
        CommitRequest request;
        request.writes = {WriteOperation::set(path, data, {})};
        awaitTask(cloud().store()->commit(request));
    }
    // Reads a collection below users/hotel_script. The demo test asks about another store and
    // therefore runs a query of its own.
    QList<StoredDocument> stored(const QString& collection)
    {
        QuerySpec query;
        query.path = QStringLiteral("users/%1/%2").arg(kitchen, collection);
        return awaitTask(cloud().store()->runQuery(query));
    }
    // The path must begin with a slash, as it is appended to the cloud's origin as it stands.
    // Callers check the returned flag, since the steps after it make no sense on a page that did
    // not open.
    bool open(const QString& path) { return browser().navigate(cloud().origin() + path); }
    // Presses the "Add one" of the item card named so.
    void addOne(const QString& name)
    {
        // The name must equal the card heading's text exactly. Without a match find() gives
        // undefined and no click happens, which the caller notices only through its next check on
        // the page.
        browser().evaluate(QStringLiteral("Array.from(document.querySelectorAll('.item')).find(c => "
                                          "c.querySelector('h3').textContent === %1).querySelector('button[title=\"Add one\"]').click()")
                               .arg(quoted(name)));
    }
    // Reads the first element that matches. The empty object takes the place of a missing element,
    // so its textContent is undefined and the script does not throw.
    QString text(const QString& selector)
    {
        return browser().evaluate(QStringLiteral("(document.querySelector(%1) || {}).textContent").arg(quoted(selector))).toString();
    }

private slots:
    void initTestCase()
    {
        // The cloud has to be running and seeded before a page is opened. When the check on the
        // browser at the end fails, Qt Test runs none of the test slots.
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        cloud().start();
        put("users/" + kitchen, {{"shopName", "Script Kitchen"}});
        put("users/" + kitchen + "/products/p_dal", {{"name", "Dal Makhani"}, {"price", 220.0}, {"category", "Mains"}});
        put("users/" + kitchen + "/products/p_lassi", {{"name", "Lassi"}, {"price", 80.0}, {"category", "drinks"}});
        // Serves two checks: it brings the menu to three items, and its name carries markup that
        // has to show up as plain characters.
        put("users/" + kitchen + "/products/p_bold", {{"name", "<b>Bold</b> Naan"}, {"price", 40.0}, {"category", "Mains"}});
        m_browser = std::make_unique<HeadlessBrowser>(400, 800);
        QVERIFY2(browser().isRunning(), "chromium-headless-shell did not start (scripts/setup installs it)");
    }
    void cleanupTestCase()
    {
        // The browser goes first, so that no open page is left calling a cloud that has been torn
        // down.
        m_browser.reset();
        m_fixture.reset();
    }

    void theMenuAddsUpAndOrders()
    {
        QVERIFY(open("/menu/" + kitchen));
        // One button for each of the three seeded products, so the wait ends when the whole menu
        // is on the page.
        QVERIFY(browser().waitFor("document.querySelectorAll('button[title=\"Add one\"]').length === 3"));
        QVERIFY(browser().evaluate("document.getElementById('summary').hidden").toBool());
        addOne("Dal Makhani");
        addOne("Dal Makhani");
        addOne("Lassi");
        // Two Dal Makhani at 220 and one Lassi at 80 make 440 + 80 = 520.
        QCOMPARE(text("#summary"), QStringLiteral("View Order  |  ₹520"));
        // textContent can be read from a hidden element too, so the text above does not prove that
        // the bar is visible.
        QVERIFY(!browser().evaluate("document.getElementById('summary').hidden").toBool());
        // Counts pieces and not lines: 2 + 1 = 3, although only two products were chosen.
        QCOMPARE(text("#checkoutLine"), QStringLiteral("3 items  |  Total: ₹520"));
        // A name's markup stays text.
        QVERIFY(browser().evaluate("document.querySelector('.item b') === null").toBool());
        // The check before would also pass if the tags had been stripped. This one asks for the
        // literal characters in the heading.
        QVERIFY(browser().evaluate("Array.from(document.querySelectorAll('.item h3')).some(h => h.textContent === '<b>Bold</b> Naan')").toBool());

        browser().evaluate("document.querySelector('input[name=table]').value = 'T4'");
        // requestSubmit() validates the form and fires its submit event as a click on the button
        // would; submit() would skip both.
        browser().evaluate("document.querySelector('form').requestSubmit()");
        // The guard on document.body covers the moment during a page change when the new document
        // has no body yet.
        QVERIFY(browser().waitFor("document.body && document.body.textContent.includes('Order placed.')"));
        const QList<StoredDocument> orders = stored("orders");
        // Holds while this is the first order of the kitchen. The status test puts another one
        // under the same store and has to come later.
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().data.value("tableName").toString(), QStringLiteral("T4"));
        // Two lines for three pieces: the Dal Makhani added twice is one line of the order.
        QCOMPARE(orders.first().data.value("items").toList().size(), 2);
    }

    // The dietary chips and category tabs work on the page itself, so what was chosen stays.
    void theChipsAndTabsFilterTheMenu()
    {
        const QString store = QStringLiteral("hotel_chips");
        put("users/" + store, {{"shopName", "Chips"}});
        put("users/" + store + "/products/p_kheer", {{"name", "Kheer"}, {"price", 120.0}, {"category", "Desserts"}, {"dietaryTag", "veg"}});
        put("users/" + store + "/products/p_chicken", {{"name", "Chicken"}, {"price", 340.0}, {"category", "Mains"}, {"dietaryTag", "nonVeg"}});
        put("users/" + store + "/products/p_dal", {{"name", "Dal"}, {"price", 220.0}, {"category", "Mains"}, {"dietaryTag", "jain"}});
        // The one product without a dietaryTag. It shows up when no diet is chosen and drops out
        // under both "nonVeg" and "veg" below.
        put("users/" + store + "/products/p_water", {{"name", "Water"}, {"price", 20.0}, {"category", "Mains"}});
        QVERIFY(open("/menu/" + store));
        QVERIFY(browser().waitFor("document.querySelectorAll('button[title=\"Add one\"]').length === 4"));
        // Lists the texts of the visible matches, joined by slashes. getClientRects() is empty for
        // an element that is not rendered, so filtered-out cards and tabs fall away even though
        // they are still in the document. With nothing visible the result is the empty string.
        const auto shown = [this](const QString& selector) {
            return browser()
                .evaluate(QStringLiteral("Array.from(document.querySelectorAll(%1)).filter(e => e.getClientRects().length)"
                                         ".map(e => e.textContent.trim()).join('/')")
                              .arg(quoted(selector)))
                .toString();
        };
        // Finds a button by the value of its data attribute within one strip. An empty value picks
        // the button that lifts that strip's filter.
        const auto press = [this](const QString& strip, const QString& attribute, const QString& value) {
            browser().evaluate(QStringLiteral("document.querySelector('#%1 button[%2=\"%3\"]').click()").arg(strip, attribute, value));
        };
        QCOMPARE(shown(".item h3"), QStringLiteral("Kheer/Chicken/Dal/Water"));
        QCOMPARE(shown("#categoryTabs button"), QStringLiteral("✓ All/🍰 Desserts/🍽 Mains"));
        // At 0 the card offers "Add"; one added shows the stepper and the bar's badge.
        QCOMPARE(shown("button[title=\"Add one\"]"), QStringLiteral("Add/Add/Add/Add"));
        // Kheer is the first card, so the first of the four button texts turns from "Add" into
        // "+".
        addOne("Kheer");
        QCOMPARE(shown(".item button[title=\"Add one\"]"), QStringLiteral("+/Add/Add/Add"));
        // One minus sign for four cards: the other three are at 0 and keep their "Remove one"
        // hidden.
        QCOMPARE(shown("button[title=\"Remove one\"]"), QStringLiteral("−"));
        QCOMPARE(shown("#cartBadge"), QStringLiteral("🛍 1"));

        press("categoryTabs", "data-category", "Desserts");
        QCOMPARE(shown(".item h3"), QStringLiteral("Kheer"));
        // Every dessert is vegetarian: "Non-Veg" takes the Desserts tab and shows no section.
        press("dietChips", "data-diet", "nonVeg");
        QCOMPARE(shown("#categoryTabs button"), QStringLiteral("✓ All/🍽 Mains"));
        // Chicken would fit the diet, yet the list is empty: the choice of Desserts outlives its
        // tab, and it takes the press on the empty category below to bring Chicken up.
        QCOMPARE(shown(".item h3"), QString());
        press("categoryTabs", "data-category", "");
        QCOMPARE(shown(".item h3"), QStringLiteral("Chicken"));
        press("dietChips", "data-diet", "veg");
        // The Dal is tagged "jain" and still counts as vegetarian; the untagged Water does not.
        QCOMPARE(shown(".item h3"), QStringLiteral("Kheer/Dal"));
        press("dietChips", "data-diet", "");
        QCOMPARE(shown(".item h3"), QStringLiteral("Kheer/Chicken/Dal/Water"));
        // The dessert chosen before the filters is still in the order.
        QCOMPARE(text("#summary"), QStringLiteral("View Order  |  ₹120"));
    }

    // The page is opened once. The later change goes into the store behind its back, so the new
    // step can only appear through the page's own refresh.
    void theStatusFollowsTheStore()
    {
        put("users/" + kitchen + "/orders/order_live",
            {{"orderNumber", 42}, {"status", "placed"}, {"tableName", "T9"},
             {"items", QVariantList{QVariantMap{{"name", "Dal"}, {"price", 220.0}, {"quantity", 1}}}}});
        QVERIFY(open("/menu/" + kitchen + "/order/order_live/status"));
        QCOMPARE(text("li.step.active").trimmed(), QStringLiteral("Received ✓"));
        // The same order with nothing but the status changed, so the move of the active step has
        // one possible cause.
        put("users/" + kitchen + "/orders/order_live",
            {{"orderNumber", 42}, {"status", "preparing"}, {"tableName", "T9"},
             {"items", QVariantList{QVariantMap{{"name", "Dal"}, {"price", 220.0}, {"quantity", 1}}}}});
        QVERIFY(browser().waitFor("(document.querySelector('li.step.active') || {}).textContent === 'Preparing ✓'"));
    }

    void feedbackAndReservationReachTheirThanks()
    {
        QVERIFY(open("/rate/" + kitchen + "?restaurant=script-kitchen"));
        // The rating before anything is touched. The service slider is left alone throughout, and
        // its 4.0 is expected in the stored feedback below.
        QCOMPARE(text("label.rating .ratingValue"), QStringLiteral("4.0/5"));
        // The food slider at its third position from the left.
        browser().evaluate("const food = document.querySelector('input[name=food]'); food.value = '2'; "
                           "food.dispatchEvent(new Event('input'))");
        // Setting a slider's value from script fires no event, so the script above dispatches
        // "input" itself; the label depends on it.
        QCOMPARE(text("label.rating .ratingValue"), QStringLiteral("2.0/5"));
        browser().evaluate("document.querySelector('input[name=name]').value = 'Asha'");
        browser().evaluate("document.querySelector('textarea[name=reason]').value = 'Lovely dal'");
        browser().evaluate("document.querySelector('form').requestSubmit()");
        QVERIFY(browser().waitFor("document.body && document.body.textContent.includes('Thank you for your feedback!')"));
        QCOMPARE(stored("feedback").size(), 1);
        QCOMPARE(stored("feedback").first().data.value("foodRating").toDouble(), 2.0);
        QCOMPARE(stored("feedback").first().data.value("serviceRating").toDouble(), 4.0);

        QVERIFY(open("/reserve/" + kitchen));
        // The party size stops at 1 and at 20.
        const auto guests = [this](const QString& press) {
            browser().evaluate(QStringLiteral("document.querySelector('button[title=\"%1\"]').click()").arg(press));
            return browser()
                .evaluate("[document.querySelector('input[name=guests]').value, "
                          "document.querySelector('button[title=\"Fewer guests\"]').disabled, "
                          "document.querySelector('button[title=\"More guests\"]').disabled].join(' ')")
                .toString();
        };
        QCOMPARE(guests("Fewer guests"), QStringLiteral("1 true false"));
        // A click on a disabled button does nothing, so the second press leaves 1 as it is.
        QCOMPARE(guests("Fewer guests"), QStringLiteral("1 true false"));
        // Eighteen presses take the size from 1 to 19; the press checked next reaches 20 and
        // disables "More guests".
        for (int i = 2; i < 20; ++i)
            guests("More guests");
        QCOMPARE(guests("More guests"), QStringLiteral("20 false true"));
        QCOMPARE(guests("More guests"), QStringLiteral("20 false true"));
        browser().evaluate("document.querySelector('input[name=name]').value = 'Ravi'");
        browser().evaluate("document.querySelector('input[name=phone]').value = '9845012345'");
        browser().evaluate("document.querySelector('form').requestSubmit()");
        QVERIFY(browser().waitFor("document.body && document.body.textContent.includes('Reservation Request Sent!')"));
        QCOMPARE(stored("reservations").size(), 1);
        QCOMPARE(stored("reservations").first().data.value("guestCount").toLongLong(), 20);
        // "Make Another Reservation": the form as it was filled in, and a second request.
        QVERIFY(browser().waitFor("document.readyState === 'complete'"));
        // The wait above lets the page finish loading, so its script has run before the button is
        // pressed.
        browser().evaluate("document.getElementById('again').click()");
        // Waits for the field's content and not just for the form, because the request below is
        // sent without filling anything in again.
        QVERIFY(browser().waitFor("(document.querySelector('input[name=phone]') || {}).value === '9845012345'"));
        QCOMPARE(browser().evaluate("document.querySelector('input[name=name]').value").toString(), QStringLiteral("Ravi"));
        browser().evaluate("document.querySelector('form').requestSubmit()");
        QVERIFY(browser().waitFor("document.body && document.body.textContent.includes('Reservation Request Sent!')"));
        QCOMPARE(stored("reservations").size(), 2);
    }

    // The part of an address after # is not sent to the server, so the page under /app/ has to
    // read it in the browser and move on to the /menu/ path itself. The waits therefore look at
    // location.pathname.
    void theWebAppsLinkOpensThePage()
    {
        QVERIFY(open("/app/#/menu/" + kitchen + "?restaurant=Spice"));
        QVERIFY(browser().waitFor(QStringLiteral("location.pathname === '/menu/%1' && document.readyState === 'complete'").arg(kitchen)));
        // The kitchen's stored name is "Script Kitchen", so this heading can only come from the
        // link's restaurant parameter.
        QCOMPARE(text("h1"), QStringLiteral("Spice"));
    }

    // Goes through the same link and form as a real order, but the demo store ends with its own
    // message and no order document.
    void theDemoLinkOpensTheDemoMenu()
    {
        QVERIFY(open("/app/#/menu/" + GuestMenu::demoStoreId + "?demo=true&template=heritage"));
        QVERIFY(browser().waitFor(QStringLiteral("location.pathname === '/menu/%1' && document.readyState === 'complete'")
                                      .arg(GuestMenu::demoStoreId)));
        QCOMPARE(text("h1"), GuestMenu::demoStoreName);
        QCOMPARE(text("#demoStrip"), GuestMenu::demoStripText);
        // Takes whichever item comes first on the demo menu, so the check after it fixes the start
        // of the summary and leaves the amount open.
        browser().evaluate("document.querySelector('button[title=\"Add one\"]').click()");
        QVERIFY(text("#summary").startsWith(QStringLiteral("View Order  |  ₹")));
        browser().evaluate("document.querySelector('input[name=table]').value = 'T2'");
        browser().evaluate("document.querySelector('form').requestSubmit()");
        QVERIFY(browser().waitFor(
            QStringLiteral("document.body && document.body.textContent.includes(%1)").arg(quoted(GuestMenu::demoPlacedText))));
        QCOMPARE(awaitTask(cloud().store()->runQuery({QStringLiteral("users/%1/orders").arg(GuestMenu::demoStoreId)})).size(), 0);
    }
};

QTEST_MAIN(TestGuestScripts)
#include "tst_guest_scripts.moc"
