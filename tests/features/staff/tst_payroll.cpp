/*
 * Exercises a staff member's payroll page from typed amounts to stored documents and back to the
 * rows shown. The tests run once per engine row, each on a freshly opened engine with the clock at
 * 18:00 on 10 March 2026. They act through the page's model, wait for its saved signal or its row
 * count, and then compare the rows with what a direct read of the collection returns. Documents
 * can also be seeded straight into the engine, past the page and the service.
 */
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/staff/screens/staff_payroll_screen_model.h"
#include "features/staff/services/payroll_service.h"
#include "features/staff/widgets/attendance_text.h"
#include "support/memory_key_value_store.h"
#include "support/store1_engines.h"
#include "support/task_failure.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString paymentsPath = QStringLiteral("users/store1/payrollPayments/");

Timestamp payrollMoment(int month, int day, int hour = 0)
{
    return Timestamp::fromDateTime(QDateTime(QDate(2026, month, day), QTime(hour, 0)));
}

// The day of payment and the salary month are separate arguments because a payment may be made in
// another month than the one it counts towards. The default channel, "Bank", is one the edit
// dialog has no entry for.
QVariantMap paymentDoc(const QString& type, double amount, Timestamp paidOn, Timestamp month,
                       const QString& channel = QStringLiteral("Bank"), const QString& staffId = QStringLiteral("s1"))
{
    return {{"staffId", staffId}, {"staffName", "Ravi"}, {"type", type}, {"amount", amount},
            {"paidThrough", channel}, {"paidOn", QVariant::fromValue(paidOn)}, {"salaryMonth", QVariant::fromValue(month)}};
}

}  // namespace

// Payroll payments: salaries and advances with each month's net salary, on the demo engine and
// on the cloud client over a store of record.
class TestPayroll : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    Store1Engines m_engines;

    const ServiceSet& services() { return m_engines.context->services(); }
    // Waits for the write to finish, so a page opened afterwards finds the document; a page
    // already open learns of it through its stream and has to be waited for.
    void seed(const QString& id, const QVariantMap& data)
    {
        awaitTask(Database(m_engines.engine).doc(paymentsPath + id).set(data));
    }
    QList<PayrollPaymentModel> stored()
    {
        const QuerySnapshot snapshot = awaitTask(Database(m_engines.engine).collection("users/store1/payrollPayments").get());
        QList<PayrollPaymentModel> payments;
        for (const DocumentSnapshot& doc : snapshot.docs())
            payments.append(PayrollPaymentModel::fromFirestore(doc.id(), doc.data().value_or(QVariantMap())).value());
        return payments;
    }
    // Gives the page up to five seconds to leave Loading. The result of the wait is dropped on
    // purpose: a page that is still loading is returned as it is, and the caller's own checks then
    // fail.
    std::unique_ptr<StaffPayrollScreenModel> page(bool editable = true)
    {
        auto model = std::make_unique<StaffPayrollScreenModel>(services(), "s1", "Ravi", editable, editable);
        [[maybe_unused]] const bool settled = QTest::qWaitFor([&] { return model->status() != ScreenModel::Status::Loading; }, 5000);
        return model;
    }
    // Finds the first listed row of the type, or null if there is none. The pointer leads into the
    // model's rows, so use it before anything changes the list.
    static const PayrollRow* rowOf(const StaffPayrollScreenModel& model, PayrollPaymentType type)
    {
        for (const PayrollRow& row : model.shownRows())
            if (row.payment.value<PayrollPaymentModel>().type == type)
                return &row;
        return nullptr;
    }

private slots:
    // Rows added here are global test data, so Qt Test runs each test function once for every
    // engine, and multiplies them with a function's own data rows.
    void initTestCase_data() { Store1Engines::addEngineRows(); }
    void init() { m_engines.openRowEngine(m_clock, payrollMoment(3, 10, 18), m_device, m_user); }
    void cleanup() { m_engines.close(); }

    // 20000 and 5000 arrive together, of this month, and net to 15000 with the advance's line.
    void aSalaryAndItsAdvanceInOneBatch()
    {
        auto model = page();
        QCOMPARE(model->notice(), QString("No payroll payments found"));
        // Holds the size of each list the stream delivers. Listening starts before the save, so if
        // the salary and the advance were written one after the other, a list of one would turn up
        // here.
        QList<qsizetype> seen;
        const StreamSubscription watching = services().get<const PayrollService>().staffPaymentsStream("s1").listen(
            this, [&](const QList<PayrollPaymentModel>& list) { seen.append(list.size()); }, [](std::exception_ptr) {});
        QSignalSpy saved(model.get(), &StaffPayrollScreenModel::saved);
        model->beginAdd();
        // The spaces around the amount are accepted, and channel index 1 is stored as "UPI".
        QVERIFY(model->saveAdd(" 20000 ", "5000", 1));
        QTRY_COMPARE(saved.size(), 1);
        QTRY_COMPARE(model->shownRows().size(), 2);
        QVERIFY(!seen.contains(1));
        const QList<PayrollPaymentModel> payments = stored();
        QCOMPARE(payments.size(), 2);
        for (const PayrollPaymentModel& p : payments) {
            // Paid on 10 March, yet the salary month is stored as the first day of that month at
            // midnight.
            QCOMPARE(p.salaryMonth, payrollMoment(3, 1));
            QCOMPARE(p.paidThrough, QString("UPI"));
            QVERIFY(p.id.startsWith("payroll_"));
        }
        const PayrollRow* salary = rowOf(*model, PayrollPaymentType::salary);
        const PayrollRow* advance = rowOf(*model, PayrollPaymentType::advance);
        QVERIFY(salary && advance);
        QCOMPARE(salary->amountText, QString("Rs. 20000.00"));
        QCOMPARE(salary->netSalaryText, QString("Rs. 15000.00"));
        QCOMPARE(AttendanceText::advanceLines(salary->payment, salary->advances),
                 QStringList{"- Rs. 5000.00 advance on 10 Mar 2026"});
        QCOMPARE(advance->netSalaryText, QString());
        QCOMPARE(model->snackBar()->text(), QString("Payroll payment added"));
    }

    void unreadableOrNoAmountsWriteNothing_data()
    {
        QTest::addColumn<QString>("salary");
        QTest::addColumn<QString>("advance");
        QTest::newRow("0 and nothing") << "0" << "";
        QTest::newRow("a thousands comma") << "1,000" << "";
        QTest::newRow("a negative advance") << "" << "-50";
        // 0.001 is a readable number but less than one paisa, 0.01.
        QTest::newRow("words") << "abc" << "0.001";
    }
    void unreadableOrNoAmountsWriteNothing()
    {
        QFETCH(QString, salary);
        QFETCH(QString, advance);
        auto model = page();
        model->beginAdd();
        // The refusal comes at once, as the return value, and no save is left running. The short
        // wait that follows gives a stray write time to land before the store is read.
        QVERIFY(!model->saveAdd(salary, advance, 0));
        QVERIFY(!model->saving());
        QTest::qWait(50);
        QVERIFY(stored().isEmpty());
    }

    // The month is the one the dialog opened in, whatever day is picked; an edit keeps its
    // month, its type and a channel of none of the three, and adds an advance of its own.
    void theSalaryMonth()
    {
        auto model = page();
        model->beginAdd();
        // The picked time of day is dropped: 14:30 on 15 February is stored as midnight of that
        // day. The salary month stays 1 March, from the clock at the time the dialog opened.
        model->pickDate(QDateTime(QDate(2026, 2, 15), QTime(14, 30)));
        QCOMPARE(model->dialogDateText(), QString("15 Feb 2026"));
        QSignalSpy saved(model.get(), &StaffPayrollScreenModel::saved);
        QVERIFY(model->saveAdd("12000", "", 0));
        QTRY_COMPARE(saved.size(), 1);
        QList<PayrollPaymentModel> payments = stored();
        QCOMPARE(payments.size(), 1);
        QCOMPARE(payments.first().paidOn, payrollMoment(2, 15));
        QCOMPARE(payments.first().salaryMonth, payrollMoment(3, 1));

        // Written while the page is open, so the row count below also shows that the page follows
        // changes made elsewhere.
        seed("bank", paymentDoc("salary", 9000, payrollMoment(1, 28), payrollMoment(1, 1)));
        QTRY_COMPARE(model->shownRows().size(), 2);
        QVERIFY(model->beginEdit("bank"));
        QCOMPARE(model->editAmountText(), QString("9000.00"));
        // No entry matches "Bank", which gives -1. Handing the same -1 back to saveEdit() leaves
        // the stored channel as it was.
        QCOMPARE(model->editChannelIndex(), -1);
        QCOMPARE(model->editTypeLabel(), QString("Salary"));
        QVERIFY(model->editIsSalary());
        model->pickDate(QDateTime(QDate(2026, 2, 2), QTime()));
        QVERIFY(model->saveEdit("9500", "700", -1));
        QTRY_COMPARE(saved.size(), 2);
        // Three rows: the March salary, the edited January one and the advance that the edit
        // added.
        QTRY_COMPARE(model->shownRows().size(), 3);
        payments = stored();
        for (const PayrollPaymentModel& p : payments) {
            if (p.id == "bank") {
                QCOMPARE(p.amount, 9500.0);
                QCOMPARE(p.type, PayrollPaymentType::salary);
                QCOMPARE(p.paidOn, payrollMoment(2, 2));
                QCOMPARE(p.salaryMonth, payrollMoment(1, 1));
                QCOMPARE(p.paidThrough, QString("Bank"));
            } else if (p.type == PayrollPaymentType::advance) {
                QCOMPARE(p.amount, 700.0);
                // The new advance takes the month of the payment being edited, January, and not
                // the clock's month or that of the picked day in February.
                QCOMPARE(p.salaryMonth, payrollMoment(1, 1));
            }
        }
        QCOMPARE(model->snackBar()->text(), QString("Payroll payment updated"));
        const auto row = std::find_if(model->shownRows().begin(), model->shownRows().end(),
                                      [](const PayrollRow& r) { return r.id == "bank"; });
        // 9500 less the advance of 700 is 8800. The 12000 salary belongs to March and does not
        // enter January's net.
        QCOMPARE(row->netSalaryText, QString("Rs. 8800.00"));
    }

    // The nets count every payment of the month in paise, the filter only what is listed.
    void netsAndTheFilter()
    {
        // In paise, 100010 - 120020 - 30000 = -50010, shown as "Rs. -500.10": advances above the
        // salary give a negative net, which is not cut off at zero. The 5000 of "s2" falls in the
        // same month but belongs to another person, so it is neither listed nor counted.
        seed("s", paymentDoc("salary", 1000.10, payrollMoment(2, 27), payrollMoment(2, 1)));
        seed("a1", paymentDoc("advance", 1200.20, payrollMoment(2, 5), payrollMoment(2, 1)));
        seed("a2", paymentDoc("advance", 300, payrollMoment(2, 12), payrollMoment(2, 1)));
        seed("other", paymentDoc("salary", 5000, payrollMoment(2, 27), payrollMoment(2, 1), "Cash", "s2"));
        auto model = page();
        QCOMPARE(model->shownRows().size(), 3);
        QCOMPARE(model->shownRows().first().id, QString("s"));
        QCOMPARE(model->shownRows().first().netSalaryText, QString("Rs. -500.10"));
        // Only the salary, paid on 27 February, lies in this range. The advances of 5 and 12
        // February leave the list but still count in its net and among its advance lines.
        model->setFilter(QDateTime(QDate(2026, 2, 20), QTime()), QDateTime(QDate(2026, 2, 28), QTime()));
        QCOMPARE(model->shownRows().size(), 1);
        QCOMPARE(model->shownRows().first().netSalaryText, QString("Rs. -500.10"));
        QCOMPARE(model->shownRows().first().advances.size(), 2);
        // A range without payments gives the same notice as a person who has none at all.
        model->setFilter(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 5), QTime()));
        QCOMPARE(model->notice(), QString("No payroll payments found"));
    }
};

QTEST_MAIN(TestPayroll)
#include "tst_payroll.moc"
