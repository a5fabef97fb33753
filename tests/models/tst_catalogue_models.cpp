/*
 * Pins how products, combos and tables are written to document maps and read back, with their
 * defaults, their errors and their copies. The pattern is the same for the three: a record is
 * written to a map, the map is read with the id given separately, and the result is checked before
 * it is compared. They differ in how they treat unset fields, which the key counts hold fast: a
 * product writes null for them, while a table leaves some keys out. Tests that depend on the
 * present time pass a fake clock, so a filled-in or refreshed timestamp can be compared exactly.
 */
#include "models/combo_model.h"
#include "models/product_model.h"
#include "models/table_model.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {
// The value does not end on a whole millisecond: its last three digits are 456 microseconds. A
// round trip that cut times to milliseconds would fail on it.
const Timestamp kCatalogueMoment = Timestamp::fromMicroseconds(1772700000123456);

// Gives each field a value that reading an empty document would not produce, so a field lost on
// the way falls back to its default and breaks the equality.
ProductModel fullProduct()
{
    ProductModel p;
    p.id = "product_1";
    p.name = "Butter Naan";
    p.price = 45;
    p.purchasePrice = 12.5;
    p.stock = 30;
    p.lowStockAlert = 5;
    p.barcode = "8901";
    p.imageUrl = "assets/naan.png";
    p.category = "Breads";
    p.subCategory = "Tandoor";
    p.unit = ProductUnit::dozen;
    p.createdAt = kCatalogueMoment;
    // One microsecond after createdAt, so the two times cannot be swapped or mixed up without the
    // comparison noticing.
    p.updatedAt = Timestamp::fromMicroseconds(kCatalogueMoment.microsecondsSinceEpoch() + 1);
    p.descriptionEn = "Soft";
    p.descriptionHi = "नरम";
    p.descriptionTe = "మృదువైన";
    // Both flags read as true when missing, so they are false here; with true, a lost key would go
    // unseen.
    p.isAvailable = false;
    p.showInQrMenu = false;
    p.isSpecial = true;
    p.availableDays = QList<qint64>{1, 3};
    p.dietaryTag = DietaryTag::veg;
    p.spiceLevel = SpiceLevel::extraHot;
    p.allergens = {"gluten", "dairy"};
    p.priceTakeaway = 50;
    p.priceDelivery = 55;
    p.kitchenStation = "tandoor";
    p.comboId = "combo_1";
    p.hsnCode = "1905";
    p.gstRate = 5;
    p.discount = 2.5;
    p.seasonStart = kCatalogueMoment;
    p.seasonEnd = kCatalogueMoment;
    p.seasonTag = "Winter";
    return p;
}

TableModel plainTable()
{
    TableModel t;
    t.id = "table_1";
    t.number = 7;
    t.createdAt = kCatalogueMoment;
    return t;
}
}

class TestCatalogueModels : public QObject
{
    Q_OBJECT
private slots:
    void productRoundTrip()
    {
        const ProductModel p = fullProduct();
        const auto back = ProductModel::fromFirestore(p.id, p.toFirestore());
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, p);
    }

    void productWritesEveryKeyWithNulls()
    {
        ProductModel p;
        p.name = "Tea";
        const QVariantMap doc = p.toFirestore();
        // All keys are present even for a product with only a name, so the size is a fixed number.
        // A field added to the document changes it and has to be counted here.
        QCOMPARE(doc.size(), 32);
        QVERIFY(doc.contains("barcode") && doc["barcode"].isNull());
        // The two lists differ when nothing is set: the available days are written as null, the
        // allergens as an empty list.
        QVERIFY(doc["availableDays"].isNull());
        QCOMPARE(doc["allergens"], QVariant(QVariantList()));
        QCOMPARE(doc["unit"], QVariant("piece"));
    }

    void productDefaults()
    {
        FakeClock clock(kCatalogueMoment);
        const auto p = ProductModel::fromFirestore("p", QVariantMap(), clock);
        QVERIFY(p.ok());
        QCOMPARE(p->unit, ProductUnit::piece);
        // A product whose document says nothing about it is on sale and shown in the menu, but not
        // special.
        QVERIFY(p->isAvailable && p->showInQrMenu && !p->isSpecial);
        QCOMPARE(p->dietaryTag, DietaryTag::none);
        QCOMPARE(p->spiceLevel, SpiceLevel::na);
        QCOMPARE(p->createdAt, kCatalogueMoment);
        QVERIFY(!p->updatedAt && !p->seasonStart && !p->availableDays && !p->purchasePrice);
        QVERIFY(p->allergens.isEmpty());
    }

    void productUnitReadAndWritten_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("written");
        // An invalid variant stands for a document without the key: the test below then inserts
        // nothing, so this row checks the default and not a stored null.
        QTest::newRow("missing") << QVariant() << "piece";
        QTest::newRow("code pcs") << QVariant("pcs") << "piece";
        // Codes match by exact case: "pcs" is a piece but "PCS" is unknown, and "L" is a litre but
        // "l" is not. Labels such as "Kilogram" are not accepted either; names such as "box" are.
        QTest::newRow("code in capitals") << QVariant("PCS") << "unknown";
        QTest::newRow("code L") << QVariant("L") << "liter";
        QTest::newRow("lower-case l") << QVariant("l") << "unknown";
        QTest::newRow("code g") << QVariant("g") << "gram";
        QTest::newRow("code dz") << QVariant("dz") << "dozen";
        QTest::newRow("label") << QVariant("Kilogram") << "unknown";
        QTest::newRow("name") << QVariant("box") << "box";
    }

    void productUnitReadAndWritten()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, written);
        QVariantMap doc;
        if (stored.isValid())
            doc.insert("unit", stored);
        const auto p = ProductModel::fromFirestore("p", doc);
        QVERIFY(p.ok());
        // Whichever form was stored, the name is written back. A document holding "dz" becomes
        // "dozen" the first time it is read and saved.
        QCOMPARE(p->toFirestore()["unit"], QVariant(written));
    }

    void productReadRules()
    {
        // Covers the lenient reads together: day 3.9 is cut to 3, an integer price of 40 becomes a
        // real number, and "Veg" with a capital reads as none. Unlike the unit, the dietary tag
        // does not turn an unrecognised text into unknown.
        const auto p = ProductModel::fromFirestore(
            "p", QVariantMap{{"availableDays", QVariantList{qint64(1), 3.9}}, {"price", qint64(40)},
                             {"dietaryTag", "Veg"}, {"spiceLevel", "hot"}});
        QVERIFY(p.ok());
        QCOMPARE(*p->availableDays, (QList<qint64>{1, 3}));
        QCOMPARE(p->price, 40.0);
        QCOMPARE(p->dietaryTag, DietaryTag::none);
        QCOMPARE(p->spiceLevel, SpiceLevel::hot);
    }

    void productCopy()
    {
        // The clock stands 99 microseconds after the sample's creation, while the sample's own
        // updatedAt is 1 after it. A copy that kept the old time is therefore told apart from one
        // that took the new.
        FakeClock clock(Timestamp::fromMicroseconds(kCatalogueMoment.microsecondsSinceEpoch() + 99));
        const ProductModel p = fullProduct();
        // Only the fields named in the braces change; the others stay unset in the argument and
        // keep the product's values. The update time is the exception, being taken from the clock
        // on each copy.
        const ProductModel copy = p.copyWith({.stock = 12}, clock);
        QCOMPARE(copy.stock, 12);
        QCOMPARE(copy.isSpecial, true);
        QCOMPARE(*copy.updatedAt, clock.now());
        // Comparing with a product changed by hand checks the fields not mentioned as well, so a
        // field that copyWith() forgot to carry over shows up here.
        ProductModel expected = p;
        expected.stock = 12;
        expected.updatedAt = clock.now();
        QCOMPARE(copy, expected);
    }

    void wrongKindFails_data()
    {
        // Names the model that reads the document. The test body sends "product" and "combo" to
        // their own models and anything else to the table, so a misspelt name would be read as a
        // table.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        QTest::newRow("real stock") << "product" << QVariantMap{{"stock", 2.5}}
                                    << "Type error in \"stock\": expected an integer, found a real number";
        QTest::newRow("text available") << "product" << QVariantMap{{"isAvailable", "yes"}}
                                        << "Type error in \"isAvailable\": expected a boolean, found text";
        QTest::newRow("number allergen") << "product" << QVariantMap{{"allergens", QVariantList{qint64(1)}}}
                                         << "Type error in \"allergens[0]\": expected text, found an integer";
        QTest::newRow("text season") << "product" << QVariantMap{{"seasonEnd", "2026-01-01"}}
                                     << "Type error in \"seasonEnd\": expected a timestamp, found text";
        QTest::newRow("component not a map") << "combo" << QVariantMap{{"items", QVariantList{"x"}}}
                                             << "Type error in \"items[0]\": expected a map, found text";
        QTest::newRow("real component quantity")
            << "combo" << QVariantMap{{"items", QVariantList{QVariantMap{{"quantity", 1.0}}}}}
            << "Type error in \"items[0].quantity\": expected an integer, found a real number";
        // The path goes through two lists, and each adds its own position: the first swap option
        // of the first component.
        QTest::newRow("number swap option")
            << "combo" << QVariantMap{{"items", QVariantList{QVariantMap{{"swapOptions", QVariantList{2.0}}}}}}
            << "Type error in \"items[0].swapOptions[0]\": expected text, found a real number";
        // A capacity of 4.0 is refused although it is whole, since the field takes only stored
        // integers.
        QTest::newRow("real capacity") << "table" << QVariantMap{{"capacity", 4.0}}
                                       << "Type error in \"capacity\": expected an integer, found a real number";
        QTest::newRow("text posX") << "table" << QVariantMap{{"posX", "0.5"}}
                                   << "Type error in \"posX\": expected a number, found text";
    }

    void wrongKindFails()
    {
        QFETCH(QString, record);
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        QString error;
        if (record == "product")
            error = ProductModel::fromFirestore("x", doc).error();
        else if (record == "combo")
            error = ComboModel::fromFirestore("x", doc).error();
        else
            error = TableModel::fromFirestore("x", doc).error();
        QCOMPARE(error, message);
    }

    void comboRoundTripAndDefaults()
    {
        ComboModel c;
        c.id = "combo_1";
        c.name = "Thali";
        c.description = "Lunch";
        c.price = 199;
        // One component has swap options and the other none, so the check below can see that an
        // empty list still gets its key.
        c.items = {ComboItem{"p1", "Dal", 1, true, QStringList{"Sambar"}}, ComboItem{"p2", "Roti", 2, false, {}}};
        c.isAvailable = false;
        c.dietaryTag = DietaryTag::jain;
        c.createdAt = kCatalogueMoment;
        const QVariantMap doc = c.toFirestore();
        // Seven is the number of fields set above apart from the id, which is given to
        // fromFirestore() separately.
        QCOMPARE(doc.size(), 7);
        QVERIFY(doc["items"].toList().at(1).toMap().contains("swapOptions"));
        const auto back = ComboModel::fromFirestore(c.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, c);

        FakeClock clock(kCatalogueMoment);
        // The list holds one empty map, so the defaults inside a component are tested along with
        // those of the combo: a quantity of 1 and no swapping.
        const auto empty = ComboModel::fromFirestore("c", QVariantMap{{"items", QVariantList{QVariantMap()}}}, clock);
        QVERIFY(empty.ok());
        QCOMPARE(empty->items.first().quantity, 1);
        QVERIFY(!empty->items.first().isSwappable);
        QVERIFY(empty->isAvailable);
        QCOMPARE(empty->createdAt, kCatalogueMoment);
        QVERIFY(!empty->description);
    }

    void tableRoundTrip_data()
    {
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<int>("keyCount");
        QTest::newRow("plain") << plainTable() << 8;
        TableModel placed = plainTable();
        placed.label = "Patio";
        placed.posX = 1.0;
        placed.posY = 0.25;
        placed.shape = "round";
        placed.assignedServerId = "staff_1";
        placed.assignedServerName = "Anil";
        placed.status = TableStatus::occupied;
        placed.currentOrderId = "order_1";
        placed.updatedAt = kCatalogueMoment;
        // Nine fields are set here but only five keys are added, 8 to 13. The other four, among
        // them label and updatedAt, are written for a plain table too.
        QTest::newRow("every field") << placed << 13;
    }

    void tableRoundTrip()
    {
        QFETCH(TableModel, table);
        QFETCH(int, keyCount);
        const QVariantMap doc = table.toFirestore();
        QCOMPARE(doc.size(), keyCount);
        QVERIFY(doc.contains("label") && doc.contains("updatedAt"));
        // The position is written only when it is set, unlike the label and the update time, whose
        // keys are there in both rows.
        QCOMPARE(doc.contains("posX"), table.posX.has_value());
        const auto back = TableModel::fromFirestore(table.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, table);
    }

    void tableReads_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<QString>("status");
        QTest::newRow("empty") << QVariantMap() << qint64(4) << "available";
        // A status that does not match by exact case falls back to available, the same as a
        // missing one. A table has no unknown status to show for it, as a payment method has.
        QTest::newRow("Occupied capitalised") << QVariantMap{{"status", "Occupied"}} << qint64(4) << "available";
        QTest::newRow("reserved") << QVariantMap{{"status", "reserved"}, {"capacity", qint64(6)}} << qint64(6)
                                  << "reserved";
    }

    void tableReads()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(qint64, capacity);
        QFETCH(QString, status);
        const auto t = TableModel::fromFirestore("t", doc);
        QVERIFY(t.ok());
        QCOMPARE(t->capacity, capacity);
        QCOMPARE(t->statusName(), status);
    }

    void tableDisplayName()
    {
        TableModel t = plainTable();
        QCOMPARE(t.displayName(), QString("Table 7"));
        t.label = "Window";
        QCOMPARE(t.displayName(), QString("Window"));
        // A label that is set decides the name even without any text in it. Only an unset label
        // falls back to the number, as "Table 7" does above.
        t.label = QString();
        QCOMPARE(t.displayName(), QString());
    }

    void tableCopyKeepsWhatIsNotGiven()
    {
        FakeClock clock(kCatalogueMoment);
        TableModel t = plainTable();
        t.label = "Patio";
        t.posX = 0.4;
        t.shape = "round";
        t.status = TableStatus::billing;
        // The position moves from 0.4 to 1.0 and gains a second coordinate, while label, shape,
        // status and capacity must come through as they were. The plain table has no update time,
        // so the one found afterwards can only be the clock's.
        const TableModel moved = t.copyWith({.posX = 1.0, .posY = 0.5}, clock);
        QCOMPARE(*moved.posX, 1.0);
        QCOMPARE(*moved.posY, 0.5);
        QCOMPARE(*moved.label, QString("Patio"));
        QCOMPARE(*moved.shape, QString("round"));
        QCOMPARE(moved.status, TableStatus::billing);
        QCOMPARE(*moved.updatedAt, kCatalogueMoment);
        QCOMPARE(moved.capacity, t.capacity);
    }

    void enumDisplay()
    {
        QCOMPARE(enumCode(ProductUnit::liter), QString("L"));
        QCOMPARE(enumLabel(ProductUnit::ml), QString("Milliliter"));
        // The unknown unit has a code to show, but it is only for display: the names and codes
        // tested above are what a document holds.
        QCOMPARE(enumCode(ProductUnit::unknown), QString("?"));
        QCOMPARE(enumEmoji(SpiceLevel::medium), QString("🌶️🌶️"));
        QCOMPARE(enumEmoji(DietaryTag::none), QString());
        QCOMPARE(enumLabel(DietaryTag::nonVeg), QString("Non-Veg"));
        QCOMPARE(enumLabel(TableStatus::billing), QString("Billing"));
        QCOMPARE(enumDebugText(ProductUnit::piece), QString("ProductUnit.piece"));
    }
};

// Runs without a GUI application, as the records need none. The moc file included after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogueModels)
#include "tst_catalogue_models.moc"
