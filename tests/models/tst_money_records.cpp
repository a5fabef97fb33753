/*
 * Checks how cash register sessions and payroll payments turn into Firestore documents and back.
 * The fixtures at the top build fixed times and a closed session; the tests write a model with
 * toFirestore, compare the keys and value kinds, then read the map back with fromFirestore and
 * compare whole models. Further tables feed incomplete or wrongly typed documents to the readers
 * and check the defaults or the exact error text. Times that a document lacks come from a
 * FakeClock, so the defaults can be compared with fixed values.
 */
#include "core/data/db/database.h"
#include "core/data/db/field_transform.h"
#include "core/data/demo/local_demo_database.h"
#include "models/cash_register_model.h"
#include "models/payroll_payment_model.h"
#include "support/enum_texts.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {
// The fraction reaches down to microseconds, so a round trip that cut times to milliseconds would
// no longer compare equal.
const Timestamp kMoneyMoment = *Timestamp::fromIsoString("2026-03-15T10:20:30.123456+05:30");
const Timestamp kMoneyLater = *Timestamp::fromIsoString("2026-03-15T22:00:00+05:30");

// QVariantMap hands out its keys in ascending order, so expected lists are sorted too and can be
// written in the order that reads best.
QStringList sortedMoneyKeys(QStringList keys)
{
    keys.sort();
    return keys;
}

// Midnight in the time zone of the machine running the test, because this QDateTime constructor
// takes local time. Expected salary months therefore follow the same zone as the month the model
// works out.
Timestamp localMidnight(int year, int month, int day)
{
    return Timestamp::fromDateTime(QDateTime(QDate(year, month, day), QTime(0, 0)));
}

CashRegisterModel closedSession()
{
    CashRegisterModel c;
    c.id = "reg_1";
    c.staffId = "staff_1";
    c.staffName = "Ravi";
    c.openedAt = kMoneyMoment;
    c.closedAt = kMoneyLater;
    c.openingBalance = 2000;
    c.closingBalance = 5150.5;
    c.expectedBalance = 5200;
    // Closing minus expected balance: 5150.5 - 5200 = -49.5. It is set by hand here, so the round
    // trip checks that the stored number survives, not how it is computed.
    c.variance = -49.5;
    c.movements = {CashMovement{500, "Change from bank", true, kMoneyMoment},
                   CashMovement{120.25, "Milk", false, kMoneyLater}};
    c.closedByName = "Owner";
    c.notes = "Short by a note";
    return c;
}
}

// Qt Test runs the private slots as tests, and a slot runs once per row of the slot that has its
// name plus "_data". The two names of such a pair must change together.
class TestMoneyRecords : public QObject
{
    Q_OBJECT
private slots:
    void registerRoundTrip_data()
    {
        QTest::addColumn<CashRegisterModel>("session");
        QTest::newRow("closed with movements") << closedSession();
        // Leaves closedAt, closedByName and notes unset, so this row covers the null values that
        // the closed session does not reach.
        CashRegisterModel open;
        open.id = "reg_2";
        open.staffId = "staff_2";
        open.openedAt = kMoneyMoment;
        open.openingBalance = 1000;
        QTest::newRow("open") << open;
    }

    void registerRoundTrip()
    {
        QFETCH(CashRegisterModel, session);
        const QVariantMap doc = session.toFirestore();
        QCOMPARE(doc.keys(), sortedMoneyKeys({"staffId", "staffName", "openedAt", "closedAt", "openingBalance",
                                     "closingBalance", "expectedBalance", "variance", "movements", "closedByName",
                                     "notes"}));
        // Holds for the open session as well, whose variance was not set: the number is still
        // stored as a double, not an integer.
        QCOMPARE(doc["variance"].metaType().id(), QMetaType::Double);
        // The key comparison above has already shown that these keys exist, so a null here means
        // written as null, not left out.
        if (!session.closedAt)
            QVERIFY(doc["closedAt"].isNull() && doc["closedByName"].isNull() && doc["notes"].isNull());
        // The id is no part of the document's keys and has to be handed over separately for the
        // models to compare equal.
        const auto back = CashRegisterModel::fromFirestore(session.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, session);
    }

    void movementMapIsTheUnionElement()
    {
        const CashMovement m{500, "Float", false, kMoneyMoment};
        const QVariantMap map = m.toMap();
        QCOMPARE(map.keys(), sortedMoneyKeys({"amount", "reason", "isInflow", "timestamp"}));
        QCOMPARE(map["amount"], QVariant(500.0));
        QCOMPARE(map["timestamp"].value<Timestamp>(), kMoneyMoment);
        QCOMPARE(*CashMovement::fromMap(map), m);
        // Equal movements give equal maps, so a union adds them once.
        QCOMPARE(CashMovement(m).toMap(), map);
    }

    void registerDefaults()
    {
        const FakeClock clock(kMoneyMoment);
        // One movement with nothing but an integer amount: 200 is widened to 200.0, isInflow falls
        // back to true, reason to empty text, and the missing time is taken from the clock, as is
        // openedAt.
        const auto open = CashRegisterModel::fromFirestore(
            "r", {{"staffId", "s"}, {"movements", QVariantList{QVariantMap{{"amount", qint64(200)}}}}}, clock);
        QVERIFY2(open.ok(), qPrintable(open.error()));
        QVERIFY(!open->closedAt);
        QCOMPARE(open->openedAt, kMoneyMoment);
        QCOMPARE(open->openingBalance, 0.0);
        QCOMPARE(open->closingBalance, 0.0);
        QCOMPARE(open->variance, 0.0);
        QCOMPARE(open->movements.size(), 1);
        QCOMPARE(open->movements[0].amount, 200.0);
        QVERIFY(open->movements[0].isInflow);
        QCOMPARE(open->movements[0].reason, QString());
        QCOMPARE(open->movements[0].timestamp, kMoneyMoment);
        QVERIFY(CashRegisterModel::fromFirestore("r", {}, clock)->movements.isEmpty());
    }

    // The message carries the path to the bad value, with list positions counted from 0, so a
    // fault inside the first movement is reported under "movements[0]".
    void registerWrongKindFails_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        QTest::newRow("movements not a list") << QVariantMap{{"movements", QVariantMap()}}
                                              << "Type error in \"movements\": expected a list, found a map";
        QTest::newRow("movement not a map") << QVariantMap{{"movements", QVariantList{qint64(5)}}}
                                            << "Type error in \"movements[0]\": expected a map, found an integer";
        QTest::newRow("text inflow") << QVariantMap{{"movements", QVariantList{QVariantMap{{"isInflow", "no"}}}}}
                                     << "Type error in \"movements[0].isInflow\": expected a boolean, found text";
        QTest::newRow("text balance") << QVariantMap{{"openingBalance", "100"}}
                                      << "Type error in \"openingBalance\": expected a number, found text";
    }

    void registerWrongKindFails()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        QCOMPARE(CashRegisterModel::fromFirestore("r", doc).error(), message);
    }

    void payrollRead_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<PayrollPaymentType>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("paidThrough");
        QTest::addColumn<Timestamp>("paidOn");
        QTest::addColumn<Timestamp>("salaryMonth");
        const Timestamp march15 = *Timestamp::fromIsoString("2026-03-15T16:45:00+05:30");
        const Timestamp feb1 = localMidnight(2026, 2, 1);
        // With no salaryMonth stored, the month is derived from paidOn: a payment on 15 March
        // gives local midnight of 1 March.
        QTest::newRow("month from the payment day")
            << QVariantMap{{"type", "advance"}, {"amount", qint64(500)}, {"paidOn", QVariant::fromValue(march15)}}
            << PayrollPaymentType::advance << 500.0 << "Cash" << march15 << localMidnight(2026, 3, 1);
        QTest::newRow("stored month kept")
            << QVariantMap{{"paidThrough", "UPI"}, {"paidOn", QVariant::fromValue(march15)},
                           {"salaryMonth", QVariant::fromValue(feb1)}}
            << PayrollPaymentType::salary << 0.0 << "UPI" << march15 << feb1;
        QTest::newRow("nothing stored: now and this month")
            << QVariantMap() << PayrollPaymentType::salary << 0.0 << "Cash" << kMoneyMoment << localMidnight(2026, 3, 1);
        // Text that matches no type name reads as salary instead of failing, and the match is
        // case-sensitive, as the "Advance" row shows.
        QTest::newRow("unknown type text") << QVariantMap{{"type", "bonus"}} << PayrollPaymentType::salary << 0.0
                                           << "Cash" << kMoneyMoment << localMidnight(2026, 3, 1);
        QTest::newRow("type in other case") << QVariantMap{{"type", "Advance"}} << PayrollPaymentType::salary << 0.0
                                            << "Cash" << kMoneyMoment << localMidnight(2026, 3, 1);
        // A number under "type" falls back to salary too, whereas a wrong kind under "amount" or
        // "salaryMonth" is an error in payrollWrongKindFails.
        QTest::newRow("numeric type") << QVariantMap{{"type", qint64(1)}} << PayrollPaymentType::salary << 0.0
                                      << "Cash" << kMoneyMoment << localMidnight(2026, 3, 1);
        // Lower edge of a month: the first instant of January must stay in January and not slip
        // back to December.
        QTest::newRow("first of the month at midnight")
            << QVariantMap{{"paidOn", QVariant::fromValue(localMidnight(2026, 1, 1))}} << PayrollPaymentType::salary
            << 0.0 << "Cash" << localMidnight(2026, 1, 1) << localMidnight(2026, 1, 1);
    }

    void payrollRead()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(PayrollPaymentType, type);
        QFETCH(double, amount);
        QFETCH(QString, paidThrough);
        QFETCH(Timestamp, paidOn);
        QFETCH(Timestamp, salaryMonth);
        const auto p = PayrollPaymentModel::fromFirestore("p", doc, FakeClock(kMoneyMoment));
        QVERIFY2(p.ok(), qPrintable(p.error()));
        QCOMPARE(p->type, type);
        QCOMPARE(p->amount, amount);
        QCOMPARE(p->paidThrough, paidThrough);
        QCOMPARE(p->paidOn, paidOn);
        QCOMPARE(p->salaryMonth, salaryMonth);
    }

    void payrollDocument()
    {
        FakeClock clock(kMoneyMoment);
        // toFirestore takes the database because the createdAt marker depends on it; a demo
        // database is expected to yield the Demo form.
        const Database demo(LocalDemoDatabase::create(clock));
        PayrollPaymentModel p;
        p.id = "pay_1";
        p.staffId = "staff_1";
        p.staffName = "Ravi";
        p.type = PayrollPaymentType::advance;
        p.amount = 1500;
        p.paidThrough = "UPI";
        p.paidOn = kMoneyMoment;
        p.salaryMonth = localMidnight(2026, 3, 1);
        const QVariantMap doc = p.toFirestore(demo);
        QCOMPARE(doc.keys(), sortedMoneyKeys({"staffId", "staffName", "type", "amount", "paidThrough", "paidOn",
                                     "salaryMonth", "createdAt"}));
        QCOMPARE(doc["type"], QVariant("advance"));
        QCOMPARE(doc["amount"].metaType().id(), QMetaType::Double);
        QCOMPARE(doc["createdAt"].value<FieldTransform>(),
                 (FieldTransform{FieldTransform::Kind::ServerTimestamp, {}, FieldTransform::Form::Demo}));
        // The written createdAt is a server-timestamp marker, not a time. A real time is put in
        // its place before reading, as a stored document would hold one.
        QVariantMap stored = doc;
        stored["createdAt"] = QVariant::fromValue(kMoneyMoment);
        const auto back = PayrollPaymentModel::fromFirestore(p.id, stored);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, p);
    }

    void payrollWrongKindFails()
    {
        QCOMPARE(PayrollPaymentModel::fromFirestore("p", {{"amount", "500"}}).error(),
                 QString("Type error in \"amount\": expected a number, found text"));
        // Month text is refused, not parsed; a salary month has to be stored as a timestamp.
        QCOMPARE(PayrollPaymentModel::fromFirestore("p", {{"salaryMonth", "2026-03"}}).error(),
                 QString("Type error in \"salaryMonth\": expected a timestamp, found text"));
    }

    void payrollEnum()
    {
        QCOMPARE(enumNames<PayrollPaymentType>(), QStringList({"salary", "advance"}));
        QCOMPARE(enumLabels<PayrollPaymentType>(), QStringList({"Salary", "Advance"}));
        QCOMPARE(enumDebugText(PayrollPaymentType::advance), QString("PayrollPaymentType.advance"));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMoneyRecords)
#include "tst_money_records.moc"
