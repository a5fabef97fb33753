/*
 * Pins how a bill is turned into a stored document and read back, and how it is laid out in the
 * separate transfer form. Most cases start from one of two sample bills, a bare cash bill and one
 * with each optional part filled in, and change only the field under test. Writing gives a map
 * without the id; reading takes the id beside the map and returns a result that must be checked
 * with ok() before it is used. Both samples hang on one fixed moment, and the list of keys that
 * are written for any bill is shared by the document and transfer checks. The remaining tests
 * cover the payment method's names and the copying of a cart line.
 */
#include "domain/records/bill_model.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {
// In India time, five and a half hours ahead of UTC, this is 15:50:30.123, the text transferForm()
// expects. Changing the moment means changing those rows too. It holds whole milliseconds, so the
// tests that need finer digits add them.
const Timestamp kMoment = *Timestamp::fromIsoString("2026-03-05T10:20:30.123Z");

// Sets nothing beyond what is written for any bill, so each test can add one field and see exactly
// which key that field brings.
BillModel plainBill()
{
    BillModel b;
    b.id = "bill_1";
    b.billNumber = 1001;
    // The lines add up to the total: 80 × 2 + 15.5 × 1 = 175.5, which is also the amount received.
    b.items = {CartItem{"p1", "Masala Dosa", 80, 2, "pcs"}, CartItem{"p2", "Tea", 15.5, 1, "pcs"}};
    b.total = 175.5;
    b.paymentMethod = PaymentMethod::cash;
    b.receivedAmount = 175.5;
    b.createdAt = kMoment;
    b.date = "2026-03-05";
    return b;
}

// Fills each optional field the key tests name, so a field dropped on writing or reading makes the
// round trip unequal. A new optional field belongs here and in the "everything" row.
BillModel fullBill()
{
    BillModel b = plainBill();
    // The credit method is needed for creditAmount to be written at all; on a cash bill the amount
    // set below would be lost in the round trip.
    b.paymentMethod = PaymentMethod::udhar;
    b.customerId = "customer_1";
    b.customerName = "Ravi";
    b.orderId = "order_1";
    b.tableId = "table_1";
    b.tableName = "T1";
    b.waiterId = "staff_1";
    b.waiterName = "Anil";
    b.orderType = "dineIn";
    // The amounts agree with the total of 175.5: 200 less 24.5 here, and 75.5 by UPI plus 100 in
    // cash in the splits.
    b.subtotal = 200;
    b.discount = 24.5;
    b.couponId = "coupon_1";
    b.couponCode = "SAVE10";
    b.loyaltyPoints = 12;
    b.loyaltyDiscount = 4.5;
    b.creditAmount = 100;
    b.serviceCharge = 10;
    b.parentBillId = "bill_0";
    b.splitIndex = 2;
    // One tender has a reference and the other has none, so both forms of the optional text go
    // through the round trip.
    b.paymentSplits = QList<PaymentSplit>{{PaymentMethod::upi, 75.5, QString("UTR1")},
                                          {PaymentMethod::cash, 100, std::nullopt}};
    b.cgst = 4.4;
    b.sgst = 4.4;
    b.totalTax = 8.8;
    b.gstBreakdown = QList<GstLineItem>{{"996331", 175.5, 5, 4.4, 4.4}};
    // Moves the time 456 microseconds past a whole millisecond. A conversion that kept only
    // milliseconds would return an earlier time and fail the comparison.
    b.createdAt = Timestamp::fromMicroseconds(kMoment.microsecondsSinceEpoch() + 456);
    return b;
}

// QVariantMap::keys() comes back in ascending order, so an expected list written in any other
// order has to be sorted before the two are compared.
QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// The order matters: toMapKeys() is compared with this list as it stands, after "id". Only the
// checks against a map's own keys sort it first.
const QStringList kAlwaysKeys{"billNumber", "items", "total", "paymentMethod", "customerId",
                              "customerName", "receivedAmount", "createdAt", "date"};
}

class TestBillModel : public QObject
{
    Q_OBJECT
private slots:
    void documentRoundTrip_data()
    {
        QTest::addColumn<BillModel>("bill");
        QTest::newRow("plain cash") << plainBill();
        QTest::newRow("every field, credit") << fullBill();
        // A list that is set but empty must come back as set, not as absent, so it gets a row of
        // its own.
        BillModel emptySplits = plainBill();
        emptySplits.paymentSplits = QList<PaymentSplit>();
        QTest::newRow("empty splits") << emptySplits;
    }

    void documentRoundTrip()
    {
        QFETCH(BillModel, bill);
        const QVariantMap doc = bill.toFirestore();
        // The id stays out of the document and is handed back to fromFirestore() separately.
        // Without that argument the bill read back could not equal the original.
        QVERIFY(!doc.contains("id"));
        QCOMPARE(doc["createdAt"].value<Timestamp>(), bill.createdAt);
        // The number has to be stored as an integer, because reading refuses a real one, even 12.0
        // (see wrongKindFails).
        QCOMPARE(doc["billNumber"].metaType().id(), QMetaType::LongLong);
        const auto back = BillModel::fromFirestore(bill.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, bill);
    }

    void writtenKeys_data()
    {
        QTest::addColumn<BillModel>("bill");
        QTest::addColumn<QStringList>("extraKeys");
        QTest::newRow("nine always-written keys") << plainBill() << QStringList();
        BillModel linked = plainBill();
        linked.tableId = "t";
        linked.orderType = "takeaway";
        QTest::newRow("order links when present") << linked << QStringList{"tableId", "orderType"};
        // None of these amounts may be written. A plain "not zero" test would keep both -5 and
        // NaN, since NaN compares unequal to everything.
        BillModel zeroes = plainBill();
        zeroes.subtotal = 0;
        zeroes.discount = -5;
        zeroes.serviceCharge = std::nan("");
        zeroes.loyaltyPoints = 0;
        QTest::newRow("zero, negative, nan left out") << zeroes << QStringList();
        // The payment method decides, not the amount: a cash bill with 50 set as credit still
        // writes no creditAmount. The next row is the opposite case, a credit bill with no amount
        // set that writes the key anyway.
        BillModel cashWithCredit = plainBill();
        cashWithCredit.creditAmount = 50;
        QTest::newRow("cash never writes credit") << cashWithCredit << QStringList();
        BillModel credit = plainBill();
        credit.paymentMethod = PaymentMethod::udhar;
        QTest::newRow("credit always writes credit") << credit << QStringList{"creditAmount"};
        BillModel splits = plainBill();
        splits.paymentSplits = QList<PaymentSplit>();
        QTest::newRow("empty splits list kept") << splits << QStringList{"paymentSplits"};
        QTest::newRow("everything") << fullBill()
                                    << QStringList{"orderId", "tableId", "tableName", "waiterId", "waiterName",
                                                   "orderType", "subtotal", "discount", "couponId", "couponCode",
                                                   "loyaltyPoints", "loyaltyDiscount", "creditAmount",
                                                   "serviceCharge", "parentBillId", "splitIndex",
                                                   "paymentSplits", "cgst", "sgst", "totalTax", "gstBreakdown"};
    }

    void writtenKeys()
    {
        QFETCH(BillModel, bill);
        QFETCH(QStringList, extraKeys);
        const QVariantMap doc = bill.toFirestore();
        // The key lists are compared whole, so a key too many fails just like a missing one. For
        // the full bill that is 9 constant keys plus 21 extra, 30 in all.
        QCOMPARE(doc.keys(), sorted(kAlwaysKeys + extraKeys));
        QVERIFY(doc.contains("customerId"));
        // A bill without a customer still carries the key, with a null value, so "absent" and "no
        // customer" are not the same in a document.
        if (!bill.customerId)
            QVERIFY(doc["customerId"].isNull());
    }

    void creditAmountDefaultsToTotal()
    {
        BillModel b = plainBill();
        b.paymentMethod = PaymentMethod::udhar;
        // With no credit amount set, the whole total of 175.5 is written as credit; once 20 is
        // set, that figure is written instead.
        QCOMPARE(b.toFirestore()["creditAmount"], QVariant(175.5));
        b.creditAmount = 20;
        QCOMPARE(b.toFirestore()["creditAmount"], QVariant(20.0));
    }

    void transferForm_data()
    {
        QTest::addColumn<qint64>("extraMicros");
        QTest::addColumn<QString>("createdAt");
        // Tests run in India time (see CMakeLists).
        QTest::newRow("whole milliseconds") << qint64(0) << "2026-03-05T15:50:30.123";
        // Seven microseconds after .123 is .123007, so the text grows to six digits. A time on a
        // whole millisecond keeps three.
        QTest::newRow("with microseconds") << qint64(7) << "2026-03-05T15:50:30.123007";
    }

    void transferForm()
    {
        QFETCH(qint64, extraMicros);
        QFETCH(QString, createdAt);
        BillModel b = plainBill();
        b.createdAt = Timestamp::fromMicroseconds(kMoment.microsecondsSinceEpoch() + extraMicros);
        const QVariantMap map = b.toMap();
        QCOMPARE(map["id"], QVariant("bill_1"));
        QCOMPARE(map["createdAt"], QVariant(createdAt));
        QCOMPARE(map.keys(), sorted(kAlwaysKeys + QStringList{"id"}));
        // The two forms differ in how they hold the time: the transfer map has local text, the
        // document the timestamp itself.
        QCOMPARE(b.toFirestore()["createdAt"].value<Timestamp>(), b.createdAt);
        QCOMPARE(b.toMapKeys(), QStringList{"id"} + kAlwaysKeys);
    }

    void transferKeyOrder()
    {
        // A QVariantMap sorts its keys and so cannot carry an order. toMapKeys() supplies it: the
        // id, the nine constant keys, then the optional ones, 31 for the full bill.
        QCOMPARE(fullBill().toMapKeys(),
                 (QStringList{"id", "billNumber", "items", "total", "paymentMethod", "customerId", "customerName",
                              "receivedAmount", "createdAt", "date", "orderId", "tableId", "tableName", "waiterId",
                              "waiterName", "orderType", "subtotal", "discount", "couponId", "couponCode",
                              "loyaltyPoints", "loyaltyDiscount", "creditAmount", "serviceCharge", "parentBillId",
                              "splitIndex", "paymentSplits", "cgst", "sgst", "totalTax", "gstBreakdown"}));
    }

    void emptyDocumentDefaults()
    {
        // A document without createdAt takes the time from the clock passed in. The fake one makes
        // that value known, so it can be compared exactly.
        FakeClock clock(kMoment);
        const auto bill = BillModel::fromFirestore("b", QVariantMap(), clock);
        QVERIFY(bill.ok());
        QCOMPARE(bill->id, QString("b"));
        QCOMPARE(bill->billNumber, 0);
        QVERIFY(bill->items.isEmpty());
        QCOMPARE(bill->paymentMethod, PaymentMethod::cash);
        QCOMPARE(bill->createdAt, kMoment);
        QCOMPARE(bill->date, QString());
        // These stay unset when missing, unlike discount and loyaltyPoints below, which read as
        // zero. Code using them has to ask whether they hold a value.
        QVERIFY(!bill->customerId && !bill->receivedAmount && !bill->creditAmount && !bill->splitIndex);
        QVERIFY(!bill->paymentSplits && !bill->gstBreakdown);
        QCOMPARE(bill->discount, 0.0);
        QCOMPARE(bill->loyaltyPoints, 0);
    }

    void readRules_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // Matching is case-sensitive, and a text that is not recognised becomes unknown. Only a
        // missing method reads as cash, as emptyDocumentDefaults shows.
        QTest::newRow("Cash capitalised is unknown") << QVariantMap{{"paymentMethod", "Cash"}} << "paymentMethod"
                                                     << QVariant("unknown");
        QTest::newRow("upi") << QVariantMap{{"paymentMethod", "upi"}} << "paymentMethod" << QVariant("upi");
        // The fraction is cut off, not rounded: 12.9 gives 12. This field accepts a real number
        // where billNumber and splitIndex refuse one.
        QTest::newRow("points truncated") << QVariantMap{{"loyaltyPoints", 12.9}} << "loyaltyPoints"
                                          << QVariant(qint64(12));
        QTest::newRow("integer total as real") << QVariantMap{{"total", qint64(250)}} << "total" << QVariant(250.0);
        QTest::newRow("line without quantity and unit")
            << QVariantMap{{"items", QVariantList{QVariantMap{{"name", "Idli"}}}}} << "items"
            << QVariant(QVariantList{QVariant::fromValue(CartItem{"", "Idli", 0, 1, "pcs"})});
        QTest::newRow("tender defaults")
            << QVariantMap{{"paymentSplits", QVariantList{QVariantMap()}}} << "paymentSplits"
            << QVariant(QVariantList{QVariant::fromValue(PaymentSplit{PaymentMethod::cash, 0, std::nullopt})});
    }

    void readRules()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const auto bill = BillModel::fromFirestore("b", doc);
        QVERIFY2(bill.ok(), qPrintable(bill.error()));
        const QMetaObject& meta = BillModel::staticMetaObject;
        // The field is read by name through the meta-object, so one test body serves fields of
        // different types. The expected values are therefore in the form the property gives out,
        // for example the method as text and the items as a variant list.
        const QVariant got = meta.property(meta.indexOfProperty(field.toLatin1())).readOnGadget(&bill.value());
        QCOMPARE(got, expected);
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        // The kind of number decides, not its value: 12.0 is whole but stored as a real, so the
        // read fails instead of converting it.
        QTest::newRow("real bill number") << QVariantMap{{"billNumber", 12.0}}
                                          << "Type error in \"billNumber\": expected an integer, found a real number";
        QTest::newRow("text total") << QVariantMap{{"total", "100"}}
                                    << "Type error in \"total\": expected a number, found text";
        QTest::newRow("text createdAt") << QVariantMap{{"createdAt", "2026-03-05T10:20:30Z"}}
                                        << "Type error in \"createdAt\": expected a timestamp, found text";
        // The error carries the full path to the bad value, with list positions counted from zero,
        // so the failing line can be found in a long bill.
        QTest::newRow("real quantity") << QVariantMap{{"items", QVariantList{QVariantMap{{"quantity", 1.5}}}}}
                                       << "Type error in \"items[0].quantity\": expected an integer, found a real number";
        QTest::newRow("line not a map") << QVariantMap{{"items", QVariantList{"x"}}}
                                        << "Type error in \"items[0]\": expected a map, found text";
        QTest::newRow("real split index") << QVariantMap{{"splitIndex", 1.0}}
                                          << "Type error in \"splitIndex\": expected an integer, found a real number";
        QTest::newRow("tax line amount text")
            << QVariantMap{{"gstBreakdown", QVariantList{QVariantMap{{"cgst", "2"}}}}}
            << "Type error in \"gstBreakdown[0].cgst\": expected a number, found text";
        QTest::newRow("method not text") << QVariantMap{{"paymentMethod", qint64(0)}}
                                         << "Type error in \"paymentMethod\": expected text, found an integer";
    }

    void wrongKindFails()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        const auto bill = BillModel::fromFirestore("b", doc);
        QVERIFY(!bill.ok());
        QCOMPARE(bill.error(), message);
    }

    void paymentMethodDisplay_data()
    {
        QTest::addColumn<PaymentMethod>("method");
        // Pins the numeric value of each method. Inserting or reordering enumerators changes these
        // numbers and fails the row.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("debugText");
        QTest::newRow("cash") << PaymentMethod::cash << 0 << "Cash" << "💵" << "PaymentMethod.cash";
        QTest::newRow("upi") << PaymentMethod::upi << 1 << "UPI" << "📱" << "PaymentMethod.upi";
        QTest::newRow("udhar") << PaymentMethod::udhar << 2 << "Credit" << "📒" << "PaymentMethod.udhar";
        QTest::newRow("unknown") << PaymentMethod::unknown << 3 << "Unknown" << "❓" << "PaymentMethod.unknown";
    }

    void paymentMethodDisplay()
    {
        QFETCH(PaymentMethod, method);
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QString, emoji);
        QFETCH(QString, debugText);
        QCOMPARE(int(method), index);
        QCOMPARE(enumLabel(method), label);
        QCOMPARE(enumEmoji(method), emoji);
        QCOMPARE(enumDebugText(method), debugText);
        // Each name must read back to its own method, and that includes unknown.
        QCOMPARE(enumFromString<PaymentMethod>(enumName(method)), method);
    }

    void cartItemCopyKeepsOtherFields()
    {
        const CartItem item{"p", "Vada", 30, 2, "pcs"};
        const CartItem copy = item.copyWith(5);
        QCOMPARE(copy.quantity, 5);
        // Setting the quantity back to 2 must give the original line again, which shows in one
        // comparison that the first copy changed no other field.
        QCOMPARE(copy.copyWith(2), item);
    }
};

QTEST_GUILESS_MAIN(TestBillModel)
#include "tst_bill_model.moc"
