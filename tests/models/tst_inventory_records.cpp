/*
 * Checks that inventory records for ingredients, vendors, wastage and purchases convert to
 * Firestore maps and, purchases aside, back again without loss. Builder functions supply filled
 * records, the round trips compare both the written keys and the record read back, and the
 * read-rule tests feed sparse or odd maps to fromFirestore to pin the fallbacks. A value of the
 * wrong kind is expected to fail with an error naming the field, wastage status being an
 * exception, whereas unknown enum text falls back to a default. A fake clock makes defaulted times
 * predictable.
 */
#include "models/ingredient_model.h"
#include "models/purchase_model.h"
#include "models/vendor_model.h"
#include "models/wastage_model.h"
#include "support/fake_clock.h"
#include "support/enum_texts.h"
#include "support/gadget_property.h"

#include <QTest>

namespace {
// The six fractional digits make a round trip that drops microseconds compare unequal. The
// dereference runs during static initialisation, before main, so the text has to parse.
const Timestamp kInventoryMoment = *Timestamp::fromIsoString("2026-03-05T10:20:30.123456Z");
const Timestamp kInventoryLater = *Timestamp::fromIsoString("2026-06-01T00:00:00Z");
const QVariant kNull = QVariant::fromValue(nullptr);

// QVariantMap::keys() returns keys in ascending order, so expected lists are sorted before
// comparing and can be written in field order. Equal lists then mean the exact key set, with
// nothing missing and nothing extra.
QStringList sortedInventoryKeys(QStringList keys)
{
    keys.sort();
    return keys;
}

// Fills the optional fields too, so the round trip covers values as well as nulls. createdAt and
// updatedAt differ, which exposes a swap of the two.
IngredientModel fullIngredient()
{
    IngredientModel i;
    i.id = "ing_1";
    i.name = "Basmati rice";
    i.unit = IngredientUnit::packet;
    i.currentStock = 12.5;
    i.minLevel = 5;
    i.maxLevel = 40;
    i.costPerUnit = 95.5;
    i.vendorId = "vendor_1";
    i.vendorName = "Sri Traders";
    i.expiryDate = kInventoryLater;
    i.batchNumber = "B-17";
    i.createdAt = kInventoryMoment;
    i.updatedAt = kInventoryLater;
    return i;
}

VendorModel fullVendor()
{
    VendorModel v;
    v.id = "vendor_1";
    v.name = "Sri Traders";
    v.phone = "9876543210";
    v.email = "sri@example.com";
    v.address = "KR Market";
    v.gstNumber = "29ABCDE1234F1Z5";
    v.balance = 1250.75;
    v.supplyItems = {"Rice", "Dal"};
    v.createdAt = kInventoryMoment;
    return v;
}

WastageModel reversedWastage()
{
    WastageModel w;
    w.id = "waste_1";
    w.ingredientId = "ing_1";
    w.ingredientName = "Milk";
    w.quantity = 2.5;
    w.unit = IngredientUnit::liter;
    w.reason = WastageReason::spoiled;
    w.notes = "Fridge failed";
    w.estimatedCost = 150;
    w.date = kInventoryMoment;
    w.loggedBy = "Ravi";
    w.createdAt = kInventoryMoment;
    w.status = WastageStatus::reversed;
    w.reversedAt = kInventoryLater;
    w.reversedBy = "owner";
    w.reversalReason = "Logged twice";
    return w;
}

}

class TestInventoryRecords : public QObject
{
    Q_OBJECT
private slots:
    void ingredientRoundTrip_data()
    {
        QTest::addColumn<IngredientModel>("ingredient");
        QTest::newRow("every field") << fullIngredient();
        // Leaves maxLevel and the other optional fields unset; the same twelve keys must still be
        // written.
        IngredientModel plain;
        plain.id = "ing_2";
        plain.name = "Salt";
        plain.createdAt = kInventoryMoment;
        QTest::newRow("no optionals") << plain;
    }

    void ingredientRoundTrip()
    {
        QFETCH(IngredientModel, ingredient);
        const QVariantMap doc = ingredient.toFirestore();
        // The id is not among the keys. It is handed to fromFirestore separately, because a
        // Firestore document's id is not part of its data.
        QCOMPARE(doc.keys(), sortedInventoryKeys({"name", "unit", "currentStock", "minLevel", "maxLevel", "costPerUnit",
                                     "vendorId", "vendorName", "expiryDate", "batchNumber", "createdAt",
                                     "updatedAt"}));
        // fullIngredient sets minLevel to the whole number 5; it must still be stored as a double
        // and not as an integer.
        QCOMPARE(doc["minLevel"].metaType().id(), QMetaType::Double);
        if (!ingredient.maxLevel)
            QVERIFY(doc["maxLevel"].isNull());
        const auto back = IngredientModel::fromFirestore(ingredient.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, ingredient);
    }

    void ingredientReadRules_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // Rows name a property to read after conversion and its expected value. Units match by
        // exact enum name, so L, which is the symbol of liter, and Kg both fall back to kg, while
        // liter is accepted and shows the symbol L.
        QTest::newRow("missing unit") << QVariantMap() << "unit" << QVariant("kg");
        QTest::newRow("symbol is no stored form") << QVariantMap{{"unit", "L"}} << "unit" << QVariant("kg");
        QTest::newRow("spelling that names no value") << QVariantMap{{"unit", "Kg"}} << "unit" << QVariant("kg");
        QTest::newRow("liter") << QVariantMap{{"unit", "liter"}} << "unitSymbol" << QVariant("L");
        QTest::newRow("no maximum") << QVariantMap() << "maxLevel" << QVariant();
        QTest::newRow("integer stock") << QVariantMap{{"currentStock", qint64(3)}} << "currentStock" << QVariant(3.0);
        QTest::newRow("missing createdAt") << QVariantMap() << "createdAt" << QVariant::fromValue(kInventoryMoment);
    }

    void ingredientReadRules()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const auto i = IngredientModel::fromFirestore("i", doc, FakeClock(kInventoryMoment));
        QVERIFY2(i.ok(), qPrintable(i.error()));
        QCOMPARE(gadgetProperty(*i, field), expected);
    }

    void ingredientCopyWithSetsStockOnly()
    {
        const IngredientModel before = fullIngredient();
        // July lies after the June updatedAt already in the record, so a fresh stamp can be told
        // from a kept one.
        const FakeClock clock(*Timestamp::fromIsoString("2026-07-01T09:00:00Z"));
        const IngredientModel after = before.copyWith(7.25, clock);
        // The expected record starts as a full copy and changes two fields, so the comparison also
        // catches copyWith touching something else.
        IngredientModel expected = before;
        expected.currentStock = 7.25;
        expected.updatedAt = clock.now();
        QCOMPARE(after, expected);
        QCOMPARE(after.createdAt, kInventoryMoment);
    }

    void vendorRoundTripAndRules()
    {
        const VendorModel vendor = fullVendor();
        const QVariantMap doc = vendor.toFirestore();
        QCOMPARE(doc.keys(), sortedInventoryKeys({"name", "phone", "email", "address", "gstNumber", "balance", "supplyItems",
                                     "createdAt"}));
        QCOMPARE(doc["supplyItems"], QVariant(QVariantList{"Rice", "Dal"}));
        const auto back = VendorModel::fromFirestore(vendor.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, vendor);

        // An empty map still makes a valid vendor: the list is empty, the balance is zero,
        // createdAt comes from the clock, and the absent phone is null when written out again.
        const auto empty = VendorModel::fromFirestore("v", {}, FakeClock(kInventoryMoment));
        QVERIFY(empty.ok());
        QVERIFY(empty->supplyItems.isEmpty());
        QCOMPARE(empty->balance, 0.0);
        QCOMPARE(empty->createdAt, kInventoryMoment);
        QVERIFY(empty->toFirestore()["phone"].isNull());

        // One element of the wrong kind fails the whole record. The index counts from zero, so the
        // second entry, 4, is reported as supplyItems[1].
        const auto numberInList = VendorModel::fromFirestore("v", {{"supplyItems", QVariantList{"Rice", qint64(4)}}});
        QVERIFY(!numberInList.ok());
        QCOMPARE(numberInList.error(), QString("Type error in \"supplyItems[1]\": expected text, found an integer"));
    }

    void wastageRoundTrip()
    {
        const WastageModel wastage = reversedWastage();
        const QVariantMap doc = wastage.toFirestore();
        QCOMPARE(doc.keys(), sortedInventoryKeys({"ingredientId", "ingredientName", "quantity", "unit", "reason", "notes",
                                     "estimatedCost", "date", "loggedBy", "createdAt", "status", "reversedAt",
                                     "reversedBy", "reversalReason"}));
        QCOMPARE(doc["status"], QVariant("reversed"));
        QCOMPARE(doc["reason"], QVariant("spoiled"));
        const auto back = WastageModel::fromFirestore(wastage.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, wastage);
    }

    void wastageReadRules_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // Status is lenient: a boolean, a number or wrongly cased text reads as active, and it
        // takes the exact text reversed to count as a reversal. Reason accepts unknown text as
        // other, but a number there is an error, as wrongKindFails shows.
        QTest::newRow("status true") << QVariantMap{{"status", true}} << "status" << QVariant("active");
        QTest::newRow("status number") << QVariantMap{{"status", qint64(1)}} << "status" << QVariant("active");
        QTest::newRow("status in other case") << QVariantMap{{"status", "Reversed"}} << "status" << QVariant("active");
        QTest::newRow("missing status") << QVariantMap() << "status" << QVariant("active");
        QTest::newRow("reversed") << QVariantMap{{"status", "reversed"}} << "status" << QVariant("reversed");
        QTest::newRow("missing reason") << QVariantMap() << "reason" << QVariant("other");
        QTest::newRow("unknown reason") << QVariantMap{{"reason", "burnt"}} << "reason" << QVariant("other");
        QTest::newRow("kitchen error") << QVariantMap{{"reason", "kitchenError"}} << "reasonLabel"
                                       << QVariant("Kitchen Error");
        QTest::newRow("missing unit") << QVariantMap() << "unit" << QVariant("kg");
        QTest::newRow("missing date") << QVariantMap() << "date" << QVariant::fromValue(kInventoryMoment);
    }

    void wastageReadRules()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const auto w = WastageModel::fromFirestore("w", doc, FakeClock(kInventoryMoment));
        QVERIFY2(w.ok(), qPrintable(w.error()));
        QCOMPARE(gadgetProperty(*w, field), expected);
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        // Each row spoils one field and leaves the rest absent, which the read-rule tests show to
        // be acceptable, so the message can come from that field alone.
        QTest::newRow("ingredient text stock") << "ingredient" << QVariantMap{{"currentStock", "5"}}
                                               << "Type error in \"currentStock\": expected a number, found text";
        QTest::newRow("ingredient numeric unit") << "ingredient" << QVariantMap{{"unit", qint64(0)}}
                                                 << "Type error in \"unit\": expected text, found an integer";
        QTest::newRow("vendor list not a list") << "vendor" << QVariantMap{{"supplyItems", "Rice"}}
                                                << "Type error in \"supplyItems\": expected a list, found text";
        QTest::newRow("wastage reason number") << "wastage" << QVariantMap{{"reason", qint64(2)}}
                                               << "Type error in \"reason\": expected text, found an integer";
        QTest::newRow("wastage text reversal time") << "wastage" << QVariantMap{{"reversedAt", "today"}}
                                                    << "Type error in \"reversedAt\": expected a timestamp, found text";
    }

    // Reads the map as the named record and compares the error text in full. Names other than
    // ingredient and vendor go to WastageModel, so a new record kind needs its own branch here.
    void wrongKindFails()
    {
        QFETCH(QString, record);
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        QString error;
        if (record == "ingredient")
            error = IngredientModel::fromFirestore("x", doc).error();
        else if (record == "vendor")
            error = VendorModel::fromFirestore("x", doc).error();
        else
            error = WastageModel::fromFirestore("x", doc).error();
        QCOMPARE(error, message);
    }

    void purchaseDocument()
    {
        PurchaseModel p;
        p.id = "purchase_1";
        p.vendorId = "vendor_1";
        p.vendorName = "Sri Traders";
        p.items = {PurchaseItem{"ing_1", "Rice", 12.0, 30.0, "B-1", kInventoryLater},
                   PurchaseItem{"ing_2", "Dal", 2.5, 110.0, "B-2", kInventoryLater}};
        // The total is set by hand to match the lines: 12 * 30 + 2.5 * 110 = 360 + 275 = 635.
        // PurchaseItem::total() gives a line's product, which is not among the stored item keys.
        p.totalAmount = 635;
        p.invoiceNumber = "INV-9";
        p.purchaseDate = kInventoryMoment;
        p.createdAt = kInventoryMoment;
        QCOMPARE(p.items[0].total(), 360.0);

        const QVariantMap doc = p.toFirestore();
        QCOMPARE(doc.keys(), sortedInventoryKeys({"vendorId", "vendorName", "items", "totalAmount", "paymentMethod",
                                     "invoiceNumber", "purchaseDate", "createdAt"}));
        // paymentMethod was not set above, so this pins upi as the default for purchases.
        QCOMPARE(doc["paymentMethod"], QVariant("upi"));
        QCOMPARE(doc["totalAmount"].metaType().id(), QMetaType::Double);
        QCOMPARE(doc["purchaseDate"].value<Timestamp>(), kInventoryMoment);
        const QVariantList items = doc["items"].toList();
        QCOMPARE(items.size(), 2);
        const QVariantMap first = items[0].toMap();
        QCOMPARE(first.keys(), sortedInventoryKeys({"ingredientId", "ingredientName", "quantity", "unitCost", "batchNumber",
                                       "expiryDate"}));
        QCOMPARE(first["quantity"], QVariant(12.0));
        QCOMPARE(first["expiryDate"].value<Timestamp>(), kInventoryLater);
        QCOMPARE(items[1].toMap()["ingredientName"], QVariant("Dal"));
    }

    void enumerations()
    {
        // These names are also the texts stored in documents, as the spoiled and reversed checks
        // show, so renaming a value would make documents already stored read as the fallback.
        // Order counts too, since the lists are compared in sequence.
        QCOMPARE(enumNames<IngredientUnit>(), QStringList({"kg", "g", "liter", "ml", "pieces", "dozen", "packet"}));
        QCOMPARE(enumLabels<IngredientUnit>(), QStringList({"Kilogram", "Gram", "Liter", "Milliliter", "Pieces", "Dozen", "Packet"}));
        QCOMPARE(enumSymbols<IngredientUnit>(), QStringList({"kg", "g", "L", "ml", "pcs", "dz", "pkt"}));
        QCOMPARE(enumNames<WastageReason>(),
                 QStringList({"expired", "spoiled", "kitchenError", "overProduction", "other"}));
        QCOMPARE(enumLabels<WastageReason>(), QStringList({"Expired", "Spoiled", "Kitchen Error", "Over Production", "Other"}));
        QCOMPARE(enumEmojis<WastageReason>(), QStringList({"📅", "🤢", "👨🍳", "📈", "📝"}));
        QCOMPARE(enumNames<WastageStatus>(), QStringList({"active", "reversed"}));
        QCOMPARE(enumDebugText(WastageReason::kitchenError), QString("WastageReason.kitchenError"));
    }
};

QTEST_GUILESS_MAIN(TestInventoryRecords)
#include "tst_inventory_records.moc"
