/*
 * Checks coupon arithmetic and validity, customer overdue rules, and the Firestore conversion of
 * coupons, customers, transactions and expenses. Time enters through a fake clock or an explicit
 * timestamp, and the happy-hour test also changes the process time zone to show that the hours
 * follow India time regardless. Conversion tests write a record, read it back and compare, then
 * read sparse maps to pin the defaults, which differ from record to record. readRecord sits on top
 * of these conversions, supplying the document id and reporting a document that does not exist.
 */
#include "domain/records/coupon_model.h"
#include "models/customer_model.h"
#include "models/expense_model.h"
#include "models/read_record.h"
#include "domain/records/transaction_model.h"
#include "support/fake_clock.h"

#include <QTest>

#include <ctime>

namespace {
const Timestamp kLedgerMoment = *Timestamp::fromIsoString("2026-03-05T10:20:30.123456Z");

// A moment given as India time.
Timestamp india(const char* localText)
{
    // Appending the offset makes the text an absolute moment: 2026-03-05T22:00:00 in India is
    // 16:30 UTC on the same day.
    return *Timestamp::fromIsoString(QString::fromLatin1(localText) + "+05:30");
}

// Start and end are whole hours in India time. The start is included, the end is not, and a start
// later than the end runs past midnight.
CouponModel happyHours(qint64 start, qint64 end)
{
    CouponModel c;
    c.isHappyHour = true;
    c.happyHourStart = start;
    c.happyHourEnd = end;
    return c;
}

CouponModel percent(double value, std::optional<double> maxDiscount = {}, std::optional<double> minOrder = {})
{
    CouponModel c;
    c.type = CouponType::percentage;
    c.value = value;
    c.maxDiscount = maxDiscount;
    c.minOrderAmount = minOrder;
    return c;
}

CouponModel flat(double value)
{
    CouponModel c;
    c.type = CouponType::flat;
    c.value = value;
    return c;
}

// Changes the zone for the whole process. tzset() makes the C library read TZ again; without it,
// local time functions could keep using the zone cached earlier.
void setZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}
}

class TestLedgerModels : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after each test function and data row, also when a failed check
    // returns early from the zone loop, so the next test does not inherit whichever zone was set
    // last.
    void cleanup() { setZone("America/New_York"); }

    void happyHour_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("indiaTime");
        QTest::addColumn<bool>("active");
        // 22 to 2 crosses midnight, so 23:30 and 01:59 are inside. The rows at 22:00 and 02:00 pin
        // the edges: the start hour is included and the end hour is not.
        QTest::newRow("22-2 at 23:30") << qint64(22) << qint64(2) << "2026-03-05T23:30:00" << true;
        QTest::newRow("22-2 at 01:59") << qint64(22) << qint64(2) << "2026-03-06T01:59:59" << true;
        QTest::newRow("22-2 at 02:00") << qint64(22) << qint64(2) << "2026-03-06T02:00:00" << false;
        QTest::newRow("22-2 at 21:59") << qint64(22) << qint64(2) << "2026-03-05T21:59:59" << false;
        QTest::newRow("22-2 at 22:00") << qint64(22) << qint64(2) << "2026-03-05T22:00:00" << true;
        QTest::newRow("12-15 at 14:59") << qint64(12) << qint64(15) << "2026-03-05T14:59:00" << true;
        QTest::newRow("12-15 at 15:00") << qint64(12) << qint64(15) << "2026-03-05T15:00:00" << false;
        QTest::newRow("12-15 at 11:59") << qint64(12) << qint64(15) << "2026-03-05T11:59:00" << false;
        // Equal hours mean an empty window, not a full day.
        QTest::newRow("9-9 never") << qint64(9) << qint64(9) << "2026-03-05T09:30:00" << false;
        // 00:30 India time on 31 December 1969 is 104400 seconds before the epoch. Adding the
        // 19800-second offset leaves -84600, which must wrap to 1800 and so to hour 0; plain
        // truncating division would give hour -23.
        QTest::newRow("before epoch") << qint64(0) << qint64(1) << "1969-12-31T00:30:00" << true;
    }

    void happyHour()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QString, indiaTime);
        QFETCH(bool, active);
        const Timestamp moment = india(indiaTime.toLatin1().constData());
        const CouponModel c = happyHours(start, end);
        // The device's zone plays no part.
        for (const char* zone : {"Asia/Kolkata", "America/New_York", "Pacific/Chatham", "UTC"}) {
            setZone(zone);
            QCOMPARE(c.isHappyHourActiveAt(moment), active);
        }
    }

    void validity_data()
    {
        QTest::addColumn<CouponModel>("coupon");
        QTest::addColumn<bool>("valid");
        const Timestamp now = kLedgerMoment;
        const auto shifted = [&](qint64 micros) { return Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() + micros); };
        QTest::newRow("plain") << CouponModel() << true;
        CouponModel inactive;
        inactive.isActive = false;
        QTest::newRow("inactive") << inactive << false;
        // Streaming into a row copies the coupon, so the same variable can be changed for the next
        // row. Ten of ten uses is spent; nine of ten leaves one.
        CouponModel used;
        used.maxUses = 10;
        used.usedCount = 10;
        QTest::newRow("used up") << used << false;
        used.usedCount = 9;
        QTest::newRow("one use left") << used << true;
        CouponModel unlimited;
        unlimited.usedCount = 1000000;
        QTest::newRow("no limit") << unlimited << true;
        CouponModel future;
        future.validFrom = shifted(1);
        QTest::newRow("not yet") << future << false;
        // Both ends of the validity period are inclusive: the coupon holds at the exact validFrom
        // and at the exact validUntil, but not one microsecond outside them.
        CouponModel from;
        from.validFrom = now;
        QTest::newRow("from now") << from << true;
        CouponModel until;
        until.validUntil = now;
        QTest::newRow("until this instant") << until << true;
        until.validUntil = shifted(-1);
        QTest::newRow("expired") << until << false;
        // A happy-hour coupon lacking its start hour is invalid rather than unrestricted.
        CouponModel noStart = happyHours(0, 0);
        noStart.happyHourStart.reset();
        QTest::newRow("happy hour without start") << noStart << false;
        // kMoment is 15:50 in India.
        QTest::newRow("inside happy hours") << happyHours(15, 16) << true;
        QTest::newRow("outside happy hours") << happyHours(16, 17) << false;
        QTest::newRow("equal happy hours") << happyHours(15, 15) << false;
    }

    void validity()
    {
        QFETCH(CouponModel, coupon);
        QFETCH(bool, valid);
        FakeClock clock(kLedgerMoment);
        QCOMPARE(coupon.isValid(clock), valid);
    }

    void discount_data()
    {
        QTest::addColumn<CouponModel>("coupon");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("discount");
        // 10% of 800 is 80, cut to the cap of 50; 10% of 300 is 30 and passes under it.
        QTest::newRow("10% capped at 50 on 800") << percent(10, 50) << 800.0 << 50.0;
        QTest::newRow("10% capped at 50 on 300") << percent(10, 50) << 300.0 << 30.0;
        QTest::newRow("below minimum") << percent(10, 50, 500) << 499.99 << 0.0;
        QTest::newRow("at minimum") << percent(10, 50, 500) << 500.0 << 50.0;
        // The result stays between zero and the order amount, so a flat 100 on 60 gives 60 and a
        // flat -5 gives 0.
        QTest::newRow("flat above amount") << flat(100) << 60.0 << 60.0;
        QTest::newRow("flat negative") << flat(-5) << 60.0 << 0.0;
        // Results are rounded to two decimals: 12.5% of 99.99 is 12.49875, which becomes 12.5. In
        // the next row 10.125 is exact in binary and therefore a true tie, where rounding to even
        // would give 10.12 instead.
        QTest::newRow("12.5% on 99.99") << percent(12.5) << 99.99 << 12.5;
        QTest::newRow("half paisa away from zero") << flat(10.125) << 100.0 << 10.13;
        QTest::newRow("zero amount") << percent(10) << 0.0 << 0.0;
    }

    void discount()
    {
        QFETCH(CouponModel, coupon);
        QFETCH(double, amount);
        QFETCH(double, discount);
        QCOMPARE(coupon.calculateDiscount(amount), discount);
    }

    void couponRoundTripAndDefaults()
    {
        CouponModel c = percent(10, 50, 500);
        c.id = "coupon_1";
        c.code = "SAVE10";
        c.validFrom = kLedgerMoment;
        c.validUntil = kLedgerMoment;
        c.maxUses = 100;
        c.maxUsesPerCustomer = 2;
        c.usedCount = 3;
        c.isActive = false;
        c.isHappyHour = true;
        c.happyHourStart = 22;
        c.happyHourEnd = 2;
        c.createdAt = kLedgerMoment;
        const QVariantMap doc = c.toFirestore();
        // Fifteen is the number of fields set above, not counting id, which travels outside the
        // document.
        QCOMPARE(doc.size(), 15);
        QCOMPARE(doc["happyHourStart"].metaType().id(), QMetaType::LongLong);
        const auto back = CouponModel::fromFirestore(c.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, c);

        CouponModel bare;
        QVERIFY(bare.toFirestore().contains("maxUses") && bare.toFirestore()["maxUses"].isNull());
        FakeClock clock(kLedgerMoment);
        const auto empty = CouponModel::fromFirestore("c", QVariantMap(), clock);
        QVERIFY(empty.ok());
        QCOMPARE(empty->type, CouponType::percentage);
        QVERIFY(empty->isActive && !empty->isHappyHour);
        QCOMPARE(empty->usedCount, 0);
        QCOMPARE(empty->createdAt, kLedgerMoment);
        // Type names are case-sensitive: Flat matches no value and falls back to percentage, the
        // same as a missing type.
        QCOMPARE(CouponModel::fromFirestore("c", QVariantMap{{"type", "Flat"}})->type, CouponType::percentage);
        QCOMPARE(CouponModel::fromFirestore("c", QVariantMap{{"type", "flat"}})->type, CouponType::flat);
    }

    void overdue_data()
    {
        QTest::addColumn<qint64>("hoursAgo");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("overdue");
        // Days are counted as whole 24-hour periods and the default limit lets 30 pass: 743 hours
        // is 30 days and not yet overdue, 744 hours is 31 days and overdue.
        QTest::newRow("30 days 23 hours") << qint64(30 * 24 + 23) << qint64(30) << false;
        QTest::newRow("31 days") << qint64(31 * 24) << qint64(31) << true;
        QTest::newRow("just now") << qint64(0) << qint64(0) << false;
        // 47 hours ahead is nearly two days; the count truncates toward zero to -1, where rounding
        // down would give -2.
        QTest::newRow("in the future") << qint64(-47) << qint64(-1) << false;
    }

    void overdue()
    {
        QFETCH(qint64, hoursAgo);
        QFETCH(qint64, days);
        QFETCH(bool, overdue);
        FakeClock clock(kLedgerMoment);
        CustomerModel c;
        c.lastTransactionAt = Timestamp::fromMicroseconds(kLedgerMoment.microsecondsSinceEpoch() - hoursAgo * 3600000000LL);
        QCOMPARE(*c.daysSinceLastTransaction(clock), days);
        QCOMPARE(c.isOverdueAfter(clock), overdue);
    }

    void noTransactionIsNotOverdue()
    {
        // A customer without a transaction has no day count, so there is nothing to compare and
        // the answer is not overdue.
        CustomerModel c;
        QVERIFY(!c.daysSinceLastTransaction().has_value());
        QVERIFY(!c.isOverdueAfter());
    }

    void customerRoundTripAndDefaults()
    {
        CustomerModel c{"customer_1", "Ravi", "98765 43210", QString("MG Road"), 250.5, kLedgerMoment, kLedgerMoment, kLedgerMoment};
        const QVariantMap doc = c.toFirestore();
        QCOMPARE(doc.size(), 7);
        const auto back = CustomerModel::fromFirestore(c.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, c);
        CustomerModel noAddress = c;
        noAddress.address.reset();
        noAddress.updatedAt.reset();
        QVERIFY(noAddress.toFirestore().contains("address") && noAddress.toFirestore()["address"].isNull());
        FakeClock clock(kLedgerMoment);
        // An integer balance is accepted and widened to a double. The opposite direction is
        // refused: the coupon's integer fields reject a real.
        const auto empty = CustomerModel::fromFirestore("c", QVariantMap{{"balance", qint64(12)}}, clock);
        QVERIFY(empty.ok());
        QCOMPARE(empty->balance, 12.0);
        QCOMPARE(empty->createdAt, kLedgerMoment);
        QVERIFY(!empty->updatedAt && !empty->lastTransactionAt && !empty->address);
    }

    void transactionRoundTripAndDefaults()
    {
        TransactionModel t{"customer_1", TransactionType::payment, 100, QString("bill_1"), QString("thanks"),
                           QString("upi"), kLedgerMoment};
        // A transaction record holds no id, so fromFirestore takes the map alone and the seven
        // fields give seven keys.
        const QVariantMap doc = t.toFirestore();
        QCOMPARE(doc.size(), 7);
        QVERIFY(!doc.contains("id"));
        const auto back = TransactionModel::fromFirestore(doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, t);
        FakeClock clock(kLedgerMoment);
        const auto empty = TransactionModel::fromFirestore(QVariantMap(), clock);
        QVERIFY(empty.ok());
        // Missing and unrecognised types differ here: an absent type means purchase, but a text
        // that names no value becomes unknown instead of passing for a purchase.
        QCOMPARE(empty->type, TransactionType::purchase);
        QCOMPARE(empty->createdAt, kLedgerMoment);
        QCOMPARE(TransactionModel::fromFirestore(QVariantMap{{"type", "Payment"}})->type, TransactionType::unknown);
    }

    void expenseRoundTripAndDefaults()
    {
        ExpenseModel e{"exp_1", 1500, ExpenseCategory::purchase, QString("Vegetables"), PaymentMethod::upi, kLedgerMoment,
                       "2026-03-05"};
        const QVariantMap doc = e.toFirestore();
        QCOMPARE(doc.size(), 6);
        const auto back = ExpenseModel::fromFirestore(e.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, e);
        FakeClock clock(kLedgerMoment);
        // Category folds unknown text into other. Payment method keeps the distinction: missing
        // reads as cash, while card, which names no value, reads as unknown.
        const auto food = ExpenseModel::fromFirestore("e", QVariantMap{{"category", "food"}}, clock);
        QVERIFY(food.ok());
        QCOMPARE(food->category, ExpenseCategory::other);
        QCOMPARE(food->paymentMethod, PaymentMethod::cash);
        QCOMPARE(food->date, QString());
        QCOMPARE(food->createdAt, kLedgerMoment);
        QCOMPARE(ExpenseModel::fromFirestore("e", QVariantMap{{"paymentMethod", "card"}})->paymentMethod,
                 PaymentMethod::unknown);
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        // Integer fields reject reals even when whole, so 10.0 is not taken as 10. Text is
        // likewise not parsed into booleans, numbers or timestamps.
        QTest::newRow("real max uses") << "coupon" << QVariantMap{{"maxUses", 10.0}}
                                       << "Type error in \"maxUses\": expected an integer, found a real number";
        QTest::newRow("real happy hour") << "coupon" << QVariantMap{{"happyHourStart", 22.0}}
                                         << "Type error in \"happyHourStart\": expected an integer, found a real number";
        QTest::newRow("text active") << "coupon" << QVariantMap{{"isActive", "true"}}
                                     << "Type error in \"isActive\": expected a boolean, found text";
        QTest::newRow("text valid until") << "coupon" << QVariantMap{{"validUntil", "2026-01-01"}}
                                          << "Type error in \"validUntil\": expected a timestamp, found text";
        QTest::newRow("text balance") << "customer" << QVariantMap{{"balance", "10"}}
                                      << "Type error in \"balance\": expected a number, found text";
        QTest::newRow("number phone") << "customer" << QVariantMap{{"phone", qint64(9876543210)}}
                                      << "Type error in \"phone\": expected text, found an integer";
        QTest::newRow("text amount") << "transaction" << QVariantMap{{"amount", "5"}}
                                     << "Type error in \"amount\": expected a number, found text";
        QTest::newRow("millis createdAt") << "transaction" << QVariantMap{{"createdAt", qint64(5)}}
                                          << "Type error in \"createdAt\": expected a timestamp, found an integer";
        QTest::newRow("list category") << "expense" << QVariantMap{{"category", QVariantList()}}
                                       << "Type error in \"category\": expected text, found a list";
    }

    void wrongKindFails()
    {
        QFETCH(QString, record);
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        QString error;
        if (record == "coupon")
            error = CouponModel::fromFirestore("x", doc).error();
        else if (record == "customer")
            error = CustomerModel::fromFirestore("x", doc).error();
        else if (record == "transaction")
            error = TransactionModel::fromFirestore(doc).error();
        else
            error = ExpenseModel::fromFirestore("x", doc).error();
        QCOMPARE(error, message);
    }

    // readRecord copes with both reader shapes: ExpenseModel gets the last path segment, exp_9, as
    // its id, while TransactionModel is read from the data alone.
    void snapshotsReadAsRecords()
    {
        FakeClock clock(kLedgerMoment);
        const DocumentReference ref(nullptr, "stores/s1/expenses/exp_9");
        const auto expense = readRecord<ExpenseModel>(DocumentSnapshot(ref, QVariantMap{{"amount", 5.5}}), clock);
        QVERIFY(expense.ok());
        QCOMPARE(expense->id, QString("exp_9"));
        QCOMPARE(expense->createdAt, kLedgerMoment);
        const auto entry = readRecord<TransactionModel>(DocumentSnapshot(ref, QVariantMap{{"amount", 2.0}}), clock);
        QVERIFY(entry.ok());
        QCOMPARE(entry->amount, 2.0);
        // Passing nullopt as the data marks the document as nonexistent; the result is an error
        // naming the full path, not a record filled with defaults.
        const auto missing = readRecord<ExpenseModel>(DocumentSnapshot(ref, std::nullopt), clock);
        QVERIFY(!missing.ok());
        QCOMPARE(missing.error(), QString("Type error: document stores/s1/expenses/exp_9 does not exist"));
    }

    void enumDisplay()
    {
        QCOMPARE(enumSymbol(CouponType::flat), QString("₹"));
        QCOMPARE(enumSymbol(CouponType::percentage), QString("%"));
        QCOMPARE(enumLabel(TransactionType::purchase), QString("Purchase"));
        QCOMPARE(enumEmoji(TransactionType::payment), QString("💵"));
        QCOMPARE(enumLabel(ExpenseCategory::purchase), QString("Purchase/Inventory"));
        QCOMPARE(int(ExpenseCategory::other), 7);
        QCOMPARE(enumDebugText(ExpenseCategory::rent), QString("ExpenseCategory.rent"));
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc code has to be included after the class;
// without it the test does not link.
QTEST_GUILESS_MAIN(TestLedgerModels)
#include "tst_ledger_models.moc"
