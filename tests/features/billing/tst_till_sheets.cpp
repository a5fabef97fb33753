/*
 * Tests the two quick-pick sheets of the till, first as plain conversions of a combo or product
 * into a row, then as live models over a seeded store. CombosSheetModel is opened, picked from and
 * closed, and PosWebScreenModel adds a special by its id. Both ways end in the one CartNotifier of
 * the store's service set, which is where the tests count lines and quantities. Each test gets a
 * new store with its owner signed in, so no combo or cart line carries over.
 */
#include "features/billing/models/till_sheet_row.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/combos_sheet_model.h"
#include "features/billing/screens/pos_web_screen_model.h"
#include "features/permissions/permission_test_store.h"
#include "core/modules/service_set.h"

#include <QTest>

// The till's specials and combos sheets: their rows, what a pick puts in the one cart, and
// the combos sheet following the store only while it is open.
class TestTillSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;

    // Builds a combo whose number of items is the part that matters, since the row's subtitle
    // counts them.
    static ComboModel combo(const QString& id, const QString& name, double price, int items,
                            DietaryTag tag = DietaryTag::none)
    {
        ComboModel c;
        c.id = id;
        c.name = name;
        c.price = price;
        // The ids and names are numbered from zero, so three items become p0, p1 and p2; with
        // items at 0 the list stays empty.
        for (int i = 0; i < items; ++i)
            c.items.append(ComboItem{QString("p%1").arg(i), QString("Item %1").arg(i), 1, false, std::nullopt});
        c.dietaryTag = tag;
        // A fixed instant keeps the stored document the same on every run.
        c.createdAt = Timestamp::fromMicroseconds(1797304564000000);
        return c;
    }

    // The combo goes in as the document form the app reads back, so an open sheet also exercises
    // the parsing. The path belongs to store1, the store that init opens.
    void seedCombo(const ComboModel& c) { m_store->seed("users/store1/combos/" + c.id, c.toFirestore()); }

private slots:
    // Runs before each test and each data row; the seeding helper and the models need the store to
    // exist and be open.
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->openStore1AsOwner();
    }
    // Sheets and screen models are locals of their tests, so they are gone before the store they
    // work on.
    void cleanup() { m_store.reset(); }

    void comboRows_data()
    {
        QTest::addColumn<DietaryTag>("tag");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("veg") << DietaryTag::veg << 299.0 << 3 << "🟢" << "3 items • ₹299";
        QTest::newRow("jain") << DietaryTag::jain << 120.0 << 2 << "🟢" << "2 items • ₹120";
        // Prices are shown in whole rupees: 349.5 reads 350, and 89.49 in the next row reads 89.
        QTest::newRow("non-veg") << DietaryTag::nonVeg << 349.5 << 2 << "🔴" << "2 items • ₹350";
        QTest::newRow("egg") << DietaryTag::egg << 89.49 << 2 << "🟡" << "2 items • ₹89";
        // The word stays plural for a single item; the row holds that text as it is.
        QTest::newRow("no tag, one item") << DietaryTag::none << 50.0 << 1 << "🍽️" << "1 items • ₹50";
        QTest::newRow("no items, no price") << DietaryTag::none << 0.0 << 0 << "🍽️" << "0 items • ₹0";
        QTest::newRow("no grouping") << DietaryTag::veg << 1250.0 << 4 << "🟢" << "4 items • ₹1250";
    }

    void comboRows()
    {
        QFETCH(DietaryTag, tag);
        QFETCH(double, price);
        QFETCH(int, items);
        QFETCH(QString, badge);
        QFETCH(QString, subtitle);
        const TillSheetRow row = TillSheetRow::ofCombo(combo("c1", "Thali", price, items, tag));
        QCOMPARE(row.id, QString("c1"));
        QCOMPARE(row.name, QString("Thali"));
        QCOMPARE(row.badge, badge);
        QCOMPARE(row.subtitle, subtitle);
    }

    void specialRows_data()
    {
        QTest::addColumn<DietaryTag>("tag");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("veg") << DietaryTag::veg << 120.0 << "🟢" << "₹120";
        // 64.5 tells rounding half up from rounding to the even neighbour, which would give 64.
        QTest::newRow("egg, half up") << DietaryTag::egg << 64.5 << "🟡" << "₹65";
        // An untagged special gets the star where an untagged combo gets the plate.
        QTest::newRow("no tag is a star") << DietaryTag::none << 1499.99 << "⭐" << "₹1500";
    }

    void specialRows()
    {
        QFETCH(DietaryTag, tag);
        QFETCH(double, price);
        QFETCH(QString, badge);
        QFETCH(QString, subtitle);
        ProductModel p;
        p.id = "p1";
        p.name = "Masala Dosa";
        p.price = price;
        p.dietaryTag = tag;
        const TillSheetRow row = TillSheetRow::ofSpecial(p);
        // Compares the whole row at once. The extra parentheses keep the macro from splitting the
        // braced value at its commas.
        QCOMPARE(row, (TillSheetRow{"p1", badge, "Masala Dosa", subtitle}));
    }

    void openSheetFollowsTheCombosAndTwoPicksMakeOneLine()
    {
        seedCombo(combo("c1", "Thali", 249.5, 3, DietaryTag::veg));
        CombosSheetModel sheet(m_store->context().services());
        QVERIFY(!sheet.isOpen());
        QVERIFY(!sheet.busy());
        QVERIFY(sheet.notice().isEmpty());
        // Building the sheet must not start watching the combos; the provider may exist only after
        // open().
        QVERIFY(!m_store->context().providers().find<AvailableCombosProvider>());

        sheet.open();
        // The list arrives through the event loop, so right after open() the sheet is busy and
        // must not yet claim that there are no combos.
        QVERIFY(sheet.busy());
        QVERIFY(sheet.notice().isEmpty());
        QVERIFY(sheet.rows().isEmpty());
        QTRY_VERIFY(!sheet.busy());
        QVERIFY(sheet.notice().isEmpty());
        QCOMPARE(sheet.rows(), (QList<TillSheetRow>{{"c1", "🟢", "Thali", "3 items • ₹250"}}));

        // Stored while the sheet is open, so the second row has to arrive without opening it
        // again.
        seedCombo(combo("c2", "Snack box", 99, 2));
        QTRY_COMPARE(sheet.rows().size(), 2);

        // Two picks of one id raise a single line to quantity 2, and an id that is not in the list
        // is refused with false.
        QVERIFY(sheet.pick("c1"));
        QVERIFY(sheet.pick("c1"));
        QVERIFY(!sheet.pick("nothing"));
        const CartState cart = m_store->context().services().get<CartNotifier>().value();
        QCOMPARE(cart.items.size(), 1);
        const CartItem line = cart.items.first();
        QCOMPARE(line.productId, QString("c1"));
        QCOMPARE(line.name, QString("Thali"));
        // The cart keeps the exact price; 249.5 became 250 in the row's text and nowhere else.
        QCOMPARE(line.price, 249.5);
        QCOMPARE(line.quantity, qint64(2));
        QCOMPARE(line.unit, QString("combo"));

        sheet.close();
        QVERIFY(sheet.rows().isEmpty());
        // The rows go at once on close, but the provider is let go a little later, hence the wait.
        QTRY_VERIFY(!m_store->context().providers().find<AvailableCombosProvider>());
    }

    void emptyAndFailedLists()
    {
        CombosSheetModel sheet(m_store->context().services());
        sheet.open();
        QTRY_COMPARE(sheet.notice(), QString("No combos available"));
        QCOMPARE(sheet.status(), ScreenModel::Status::Empty);
        QVERIFY(!sheet.busy());
        sheet.close();

        QVariantMap broken = combo("c1", "Broken", 10, 1).toFirestore();
        // Text in place of the item list makes the document unreadable as a combo, which is how
        // the load is made to fail.
        broken.insert("items", "none");
        m_store->seed("users/store1/combos/c1", broken);
        sheet.open();
        QTRY_VERIFY(sheet.notice().startsWith("Error: "));
        QCOMPARE(sheet.status(), ScreenModel::Status::Failed);
        QCOMPARE(sheet.notice(), "Error: " + sheet.errorText());
        // The line above would also hold for an empty error text, so this one asks for some detail
        // after the prefix.
        QVERIFY(sheet.notice().size() > QString("Error: ").size());
        QVERIFY(sheet.rows().isEmpty());
        // The broken combo is in the store, yet a failed list offers nothing to pick and the cart
        // stays empty.
        QVERIFY(!sheet.pick("c1"));
        QVERIFY(m_store->context().services().get<CartNotifier>().value().items.isEmpty());
    }

    void specialRaisesTheLineOfItsProduct()
    {
        ProductModel p;
        p.id = "p1";
        p.name = "Lassi";
        p.price = 60;
        p.isSpecial = true;
        m_store->seed("users/store1/products/p1", p.toFirestore());
        PosWebScreenModel model(m_store->context().services());
        // Tile and sheet add by id alone, so the products have to be loaded first.
        QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
        model.addProduct("p1");   // the tile
        QCOMPARE(model.specials(), (QList<TillSheetRow>{{"p1", "⭐", "Lassi", "₹60"}}));
        // A special's row carries the id of its product, so the sheet's pick lands on the tile's
        // line and makes it 2.
        model.addProduct(model.specials().first().id);   // the specials sheet's row
        const CartState cart = m_store->context().services().get<CartNotifier>().value();
        QCOMPARE(cart.items.size(), 1);
        QCOMPARE(cart.items.first().quantity, qint64(2));
        QVERIFY(model.combos());
    }
};

// The waits need an event loop, but no window is shown, so a core application is enough.
QTEST_GUILESS_MAIN(TestTillSheets)
#include "tst_till_sheets.moc"
