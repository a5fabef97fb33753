/*
 * Checks the cash register from its sums and display texts up to its service and screen pages, run
 * against the engine rows that the fixture adds. A test seeds registers as documents, acts through
 * the service or a screen model, and reads the stored document back to see what was really
 * written. The engines are opened afresh before a test and closed after it, with the clock set to
 * 18:00 on 10 March 2026, so that day is "today" throughout. The tests of a second till need the
 * cloud row, and they judge the outcome on the store of record rather than on either till's own
 * copy.
 */
#include "cloud_database.h"
#include "support/store1_owner_context.h"
#include "support/test_link.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/staff/models/register_action_layout.h"
#include "features/staff/models/register_figures.h"
#include "features/staff/models/register_rows.h"
#include "features/staff/screens/cash_register_record_screen_model.h"
#include "features/staff/screens/cash_register_screen_model.h"
#include "features/staff/providers/registers_for_date_range_provider.h"
#include "features/staff/services/cash_register_service.h"
#include "support/database_test_support.h"
#include "support/memory_key_value_store.h"
#include "support/store1_engines.h"
#include "support/task_failure.h"

#include <QTest>

namespace {

// Ends in a slash because the tests append the register id straight to it.
const QString registersPath = QStringLiteral("users/store1/cashRegisters/");

// The amount is given without a sign; the direction lives in isInflow alone. The timestamp is the
// same on every call, so two calls with equal arguments give movements equal in every key, which
// openingAndAppending depends on.
CashMovement movement(double amount, bool inflow, const QString& reason = QStringLiteral("Sale"))
{
    CashMovement m;
    m.amount = amount;
    m.isInflow = inflow;
    m.reason = reason;
    m.timestamp = Timestamp::fromMicroseconds(1'700'000'000'000'000);
    return m;
}

Timestamp registerMoment(int month, int day, int hour = 9, int minute = 0)
{
    // Built from local time, as the day key is taken from the opening's local day. The year is
    // fixed at 2026 to match the clock that init sets.
    return Timestamp::fromDateTime(QDateTime(QDate(2026, month, day), QTime(hour, minute)));
}

// Opening 1000, cash in 250 and 50, an expense of 120.
CashRegisterModel openRegister(const QString& id, Timestamp openedAt)
{
    // closedAt is left unset, which is what makes the register open; a test that needs a closed
    // one sets it afterwards.
    CashRegisterModel reg;
    reg.id = id;
    reg.staffId = QStringLiteral("s1");
    reg.staffName = QStringLiteral("Ravi");
    reg.openedAt = openedAt;
    reg.openingBalance = 1000;
    // These give 1000 + 300 - 120 = 1180, the expected balance that many checks below repeat.
    // Changing an amount here means changing those figures too.
    reg.movements = {movement(250, true), movement(50, true), movement(120, false, QStringLiteral("Milk"))};
    return reg;
}

QList<double> amountsOf(const QList<CashMovement>& movements)
{
    // Folding the direction into the sign lets one list check order, amount and direction
    // together: the movements of openRegister read as 250, 50, -120.
    QList<double> amounts;
    for (const CashMovement& m : movements)
        amounts << (m.isInflow ? m.amount : -m.amount);
    return amounts;
}

// A second till of store1 on the same store of record; it goes before its cache.
struct OtherTill
{
    // engines.cloud is dereferenced here, so a till may be built on a cloud row only; the tests
    // that use one skip the other rows first.
    OtherTill(Store1Engines& engines, FakeClock& clock)
        : link(std::make_shared<TestLink>(engines.cloud->store, clock)),
          cache(CloudDatabase::open(folder.filePath("cache.sqlite"), link, clock)),
          context(store1OwnerContext(clock, device, user, cache))
    {
    }
    ~OtherTill()
    {
        // The context was built on the cache, so it is released first. The event rounds then
        // deliver what the teardown queued while the link, folder, device and user still exist,
        // since members are destroyed after this body ends.
        context.reset();
        cache.reset();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    // The order of these members matters. They are initialised from top to bottom, so the folder
    // exists before the cache file is opened in it, and the cache, device and user exist before
    // the context takes them. Destruction runs the other way, which removes the folder last.
    QTemporaryDir folder;
    std::shared_ptr<TestLink> link;
    std::shared_ptr<CloudDatabase> cache;
    MemoryKeyValueStore device;
    FakeSignedInUser user;
    std::unique_ptr<AppContext> context;
};

}  // namespace

// The cash register's figures and its close, on the demo engine and on the cloud client over a
// store of record: one close counts, whichever till sends it.
class TestCashRegister : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    // Declared after the clock, device and user that init hands to it, so it is destroyed before
    // them.
    Store1Engines m_engines;

    // Looked up afresh on each call because init opens new engines for every test row; a reference
    // kept from an earlier row would outlive its context. It needs an open context.
    const CashRegisterService& registers() { return m_engines.context->services().get<const CashRegisterService>(); }
    // As an opening writes it: with the day key of its opening.
    void seed(const CashRegisterModel& reg)
    {
        // Written straight to the document instead of through the service's openRegister, so a
        // test can set up closed registers, past days, or several registers of one person on one
        // day.
        QVariantMap data = reg.toFirestore();
        data.insert("date", CashRegisterService::dayKey(reg.openedAt));
        // Waited for, so the register is in place before the caller opens a page or reads it.
        awaitTask(Database(m_engines.engine).doc(registersPath + reg.id).set(data));
    }
    QVariantMap stored(const QString& id)
    {
        // A missing document comes back as an empty map, whose values read as 0, an empty string
        // or an invalid QVariant. A check on a non-zero figure or a name therefore also proves
        // that the document was there.
        return awaitTask(Database(m_engines.engine).doc(registersPath + id).get()).data().value_or(QVariantMap());
    }

private slots:
    // Global rows: Qt Test runs every test function once per engine row, and multiplies them with
    // a function's own rows. They also supply the "cloud" column that the two-till tests fetch.
    void initTestCase_data() { Store1Engines::addEngineRows(); }
    // Runs before every data row, not just once per function, so rows of one test may reuse the id
    // "r1".
    void init() { m_engines.openRowEngine(m_clock, registerMoment(3, 10, 18), m_device, m_user); }
    // Qt Test calls this after a failed or skipped row as well. Pages and tills local to a test
    // are gone by then, so they never outlive the engines.
    void cleanup() { m_engines.close(); }

    void figures()
    {
        const CashRegisterModel reg = openRegister("r1", registerMoment(3, 10));
        QCOMPARE(RegisterFigures::cashIn(reg), 300.0);
        QCOMPARE(RegisterFigures::expenses(reg), 120.0);
        QCOMPARE(RegisterFigures::counterBalance(reg), 1180.0);
        // The minus sign stands after the currency mark, and 1180 below shows that thousands are
        // not grouped.
        QCOMPARE(RegisterFigures::currency(-5), QString("Rs. -5.00"));
        QCOMPARE(RegisterFigures::currency(1180), QString("Rs. 1180.00"));
        // 0.125 is held exactly in binary, so this is a true half and pins the rounding: up to
        // 0.13, not to the even 0.12.
        QCOMPARE(RegisterFigures::currency(0.125), QString("Rs. 0.13"));
        // An amount that rounds to zero must lose its sign as well, or a tiny shortfall would show
        // as "-0.00".
        QCOMPARE(RegisterFigures::currency(-0.001), QString("Rs. 0.00"));
    }

    void reconcile_data()
    {
        // 0 stands for cash in and 1 for expenses. The test casts the number to MovementKind, so
        // these rows depend on the order of its enumerators.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("target");
        QTest::addColumn<QList<double>>("after");   // cash in positive, expenses negative
        // The total of 150 must drop by 30; the 50 covers that alone and becomes 20, leaving the
        // 100 and the expense untouched.
        QTest::newRow("cash in down to 120: the newest trimmed") << 0 << 120.0 << QList<double>{100, 20, -30};
        // 160 - 150 = 10 is missing, and it is added as a new movement at the end, after the
        // expense, without raising an existing one.
        QTest::newRow("cash in up to 160: an adjustment") << 0 << 160.0 << QList<double>{100, 50, -30, 10};
        // A movement trimmed to nothing is removed, not kept with an amount of 0.
        QTest::newRow("cash in to 0: all of it gone") << 0 << 0.0 << QList<double>{-30};
        QTest::newRow("cash in to its total: unchanged") << 0 << 150.0 << QList<double>{100, 50, -30};
        QTest::newRow("expenses to 10") << 1 << 10.0 << QList<double>{100, 50, -10};
        // 45 - 30 = 15 is added as a further expense, which amountsOf shows as -15.
        QTest::newRow("expenses to 45") << 1 << 45.0 << QList<double>{100, 50, -30, -15};
    }
    void reconcile()
    {
        QFETCH(int, kind);
        QFETCH(double, target);
        QFETCH(QList<double>, after);
        // All three share one timestamp, so the "newest" cash in is the later one in the list, the
        // 50.
        const QList<CashMovement> given{movement(100, true), movement(50, true), movement(30, false)};
        const QList<CashMovement> changed = RegisterFigures::reconcileMovementTotal(
            given, RegisterFigures::MovementKind(kind), target, m_clock.now());
        QCOMPARE(amountsOf(changed), after);
        // The list passed in must stay as it was; the changes belong to the returned list alone.
        QCOMPARE(amountsOf(given), (QList<double>{100, 50, -30}));
        // Four entries occur just in the rows that add an adjustment, so the expected size picks
        // out the rows whose last reason is worth checking.
        if (after.size() == 4)
            QCOMPARE(changed.last().reason, kind == 0 ? QString("Cash in adjustment") : QString("Expense adjustment"));
    }

    void aCloseStoresItsFiguresOnce()
    {
        const CashRegisterModel reg = openRegister("r1", registerMoment(3, 10));
        seed(reg);
        // The caller passes the expected balance in, and the service stores the variance as
        // counted less expected: 1175 - 1180 = -5, negative when cash is short.
        QCOMPARE(failureText(registers().closeRegister("r1", "Admin", 1175, RegisterFigures::counterBalance(reg))), QString("no failure"));
        const QVariantMap closed = stored("r1");
        QCOMPARE(closed.value("closingBalance").toDouble(), 1175.0);
        QCOMPARE(closed.value("expectedBalance").toDouble(), 1180.0);
        QCOMPARE(closed.value("variance").toDouble(), -5.0);
        QCOMPARE(closed.value("closedByName").toString(), QString("Admin"));
        // The type is checked and not the moment, so this says that a time was stored, not which.
        QVERIFY(closed.value("closedAt").canConvert<Timestamp>());
        // A close adds its fields to the document and keeps the ones it does not set.
        QCOMPARE(closed.value("staffName").toString(), QString("Ravi"));

        // The second close uses another name and amount, so if it got through, the figure read
        // below would be 2000 instead of 1175.
        QVERIFY(failureText(registers().closeRegister("r1", "Staff", 2000, 1180)).contains(CashRegisterService::alreadyClosed));
        QCOMPARE(stored("r1").value("closingBalance").toDouble(), 1175.0);
    }

    // 3 to 5 March: from 3 March 00:00 up to, not including, 6 March 00:00.
    void aRangeOfDays()
    {
        // The four openings sit on both edges of the range: a minute before it starts, exactly at
        // its start, a minute before its end, and exactly at its end.
        seed(openRegister("before", registerMoment(3, 2, 23, 59)));
        seed(openRegister("first", registerMoment(3, 3, 0, 0)));
        seed(openRegister("last", registerMoment(3, 5, 23, 59)));
        seed(openRegister("after", registerMoment(3, 6, 0, 0)));
        const auto [start, end] = CashRegisterService::rangeBounds(QDate(2026, 3, 3), QDate(2026, 3, 5));
        QCOMPARE(start, registerMoment(3, 3, 0, 0));
        QCOMPARE(end, registerMoment(3, 6, 0, 0));
        const auto range = m_engines.context->providers().watch<RegistersForDateRangeProvider>(
            RegistersForDateRangeProvider::key(QDate(2026, 3, 3), QDate(2026, 3, 5)));
        QTRY_VERIFY(range->hasValue() && !range->isLoading());
        QStringList ids;
        for (const CashRegisterModel& reg : range->value())
            ids << reg.id;
        // Newest opening first, although "first" was seeded before "last".
        QCOMPARE(ids, (QStringList{"last", "first"}));
        // A single day is a range with equal ends, and the end rolls over the month: 31 March
        // gives 1 April 00:00.
        QCOMPARE(CashRegisterService::rangeBounds(QDate(2026, 3, 31), QDate(2026, 3, 31)).second, registerMoment(4, 1, 0, 0));
    }

    void theStaffNameFallsBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("staffId");
        // "listed" is the name found with the staff list at hand; "record" is what the record page
        // shows from the register alone.
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("record");
        QTest::newRow("the stored name") << "Ravi" << "s1" << "Ravi" << "Ravi";
        // The two differ on blanks. The lookup with the staff list treats spaces as no name, while
        // the record page falls back only for an empty string and shows the spaces as they are.
        QTest::newRow("blank: the staff list's") << "  " << "s2" << "Meena" << "  ";
        QTest::newRow("empty and unlisted") << "" << "s9" << "Not assigned" << "Not assigned";
        QTest::newRow("listed with a blank name") << "" << "s3" << "Not assigned" << "Not assigned";
    }
    void theStaffNameFallsBack()
    {
        QFETCH(QString, stored);
        QFETCH(QString, staffId);
        QFETCH(QString, listed);
        QFETCH(QString, record);
        CashRegisterModel reg = openRegister("r1", registerMoment(3, 9));
        reg.staffName = stored;
        reg.staffId = staffId;
        QList<StaffModel> staff(3);
        staff[0].id = "s2";
        staff[0].name = "Meena";
        staff[1].id = "s3";
        staff[1].name = " ";
        // A second entry with the id "s2" checks that the first match wins, so "Meena" is expected
        // and never "Second Meena".
        staff[2].id = "s2";
        staff[2].name = "Second Meena";
        QCOMPARE(RegisterText::staffName(reg, staff), listed);
        // This page gets no context and no staff list, so "Not assigned" is its one fallback.
        CashRegisterRecordScreenModel page;
        page.setRecord(QVariant::fromValue(reg));
        QCOMPARE(page.staffName(), record);
    }

    // The record page of an open register, and of a closed one.
    void theRecordPage()
    {
        CashRegisterModel reg = openRegister("r1", registerMoment(3, 9, 9, 5));
        CashRegisterRecordScreenModel page;
        page.setRecord(QVariant::fromValue(reg));
        QCOMPARE(page.openedText(), QString("Opened 09 Mar 2026, 09:05 AM"));
        // An open register gives an empty text, not a placeholder.
        QCOMPARE(page.closedText(), QString());
        QStringList shown;
        for (const QVariant& line : page.lines())
            shown << line.value<RegisterLine>().label + "=" + line.value<RegisterLine>().value;
        // An open register has six lines, with words in place of the two figures that need a
        // closing count.
        QCOMPARE(shown, (QStringList{"Opening balance=Rs. 1000.00", "Cash in=Rs. 300.00", "Expenses=Rs. 120.00",
                                     "Expected balance=Rs. 1180.00", "Closing balance=Open", "Variance=Not closed"}));
        reg.closedAt = registerMoment(3, 9, 21, 30);
        reg.closingBalance = 1175;
        // Padding around the name is cut off for display, hence "Closed by=Admin" below.
        reg.closedByName = QStringLiteral("  Admin ");
        // Notes made of spaces count as none: the list compared below ends at "Closed by", with no
        // line for them.
        reg.notes = QStringLiteral("   ");
        page.setRecord(QVariant::fromValue(reg));
        QCOMPARE(page.closedText(), QString("Closed 09 Mar 2026, 09:30 PM"));
        shown.clear();
        for (const QVariant& line : page.lines())
            shown << line.value<RegisterLine>().label + "=" + line.value<RegisterLine>().value;
        // The first four lines were pinned while the register was open. Neither an expected
        // balance nor a variance was set on the model, so -5.00 has to come from 1175 against the
        // computed 1180.
        QCOMPARE(shown.mid(4), (QStringList{"Closing balance=Rs. 1175.00", "Variance=Rs. -5.00", "Closed by=Admin"}));
        const QVariantList movements = page.movements();
        QCOMPARE(movements.size(), 3);
        // Movement rows put the sign before the currency mark, unlike RegisterFigures::currency,
        // which gives "Rs. -5.00".
        QCOMPARE(movements.at(0).value<MovementRow>().amountText, QString("+Rs. 250.00"));
        QCOMPARE(movements.at(2).value<MovementRow>().amountText, QString("-Rs. 120.00"));
        QCOMPARE(movements.at(2).value<MovementRow>().typeText, QString("Expense"));
    }

    void theBalancePreview()
    {
        // The arguments are the opening, closing, cash in and expense texts. "abc" counts as 0 and
        // the padded 1175 is trimmed, so 0 + 300 - 120 = 180 is expected and 1175 - 180 = 995 is
        // the variance.
        QCOMPARE(RegisterText::preview("abc", " 1175 ", "300", "120"),
                 (QStringList{"Cash in: Rs. 300.00", "Expenses: Rs. 120.00", "Expected: Rs. 180.00", "Variance: Rs. 995.00"}));
        // A thousands comma makes a text no number, so "1,000" counts as 0, as do the empty
        // fields. That leaves 1000 expected and 0 - 1000 = -1000 as the variance.
        QCOMPARE(RegisterText::preview("1000", "", "1,000", ""),
                 (QStringList{"Cash in: Rs. 0.00", "Expenses: Rs. 0.00", "Expected: Rs. 1000.00", "Variance: Rs. -1000.00"}));
    }

    // The overview lists a range's registers; today's row leads to its person's register page,
    // an older one to its record; "Today" shows only when another range is shown.
    void theOverview()
    {
        seed(openRegister("today", registerMoment(3, 10, 8)));
        CashRegisterModel yesterday = openRegister("yesterday", registerMoment(3, 9, 8));
        // With no stored name and an id that the staff list does not resolve, this row must end up
        // as "Not assigned".
        yesterday.staffName.clear();
        yesterday.staffId = "s7";
        seed(yesterday);
        // An empty staff id and name make this model the overview; the tests of a person's page
        // pass both.
        CashRegisterScreenModel overview(m_engines.context->services(), QString(), QString());
        QTRY_COMPARE(overview.status(), ScreenModel::Status::Ready);
        QVERIFY(overview.todayOnly());
        QCOMPARE(overview.rangeLabel(), QString("10 Mar 2026"));
        QCOMPARE(overview.shownRegisters().size(), 1);
        QCOMPARE(overview.shownRegisters().first().detailText, QString("Date: 10 Mar 2026\nCounter: Rs. 1180.00"));
        QVERIFY(overview.shownRegisters().first().open);

        // Both ends are whole days and both count, so the register opened at 08:00 on 10 March is
        // still listed. The newest comes first, which puts yesterday's at index 1.
        overview.setRange(QDateTime(QDate(2026, 3, 9), QTime()), QDateTime(QDate(2026, 3, 10), QTime()));
        QVERIFY(!overview.todayOnly());
        QCOMPARE(overview.rangeLabel(), QString("09 Mar 2026 - 10 Mar 2026"));
        QTRY_COMPARE(overview.shownRegisters().size(), 2);
        QCOMPARE(overview.shownRegisters().at(1).staffName, QString("Not assigned"));

        QCOMPARE(overview.rowPath("today"), QString("/cash-register"));
        // Today's row hands on the person, whose page then finds the register itself; the older
        // row hands on the whole register, which is what the record page is set from.
        QCOMPARE(overview.rowExtra("today"), (QVariantMap{{"staffId", "s1"}, {"staffName", "Ravi"}}));
        QCOMPARE(overview.rowPath("yesterday"), QString("/cash-register/record"));
        QCOMPARE(overview.rowExtra("yesterday").value("register").value<CashRegisterModel>().id, QString("yesterday"));
        // An id that is not among the shown rows leads nowhere: the path is empty.
        QCOMPARE(overview.rowPath("gone"), QString());

        overview.setRange(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 2), QTime()));
        QTRY_COMPARE(overview.status(), ScreenModel::Status::Empty);
        QCOMPARE(overview.notice(), QString("No staff cash registers for the selected dates"));
        overview.chooseToday();
        QVERIFY(overview.todayOnly());
        QTRY_COMPARE(overview.shownRegisters().size(), 1);
    }

    // A person's page: today's register (an open one before a closed one), its close from the
    // counted cash, and nothing for a count that is no number or below zero.
    void aPersonsRegisterCloses()
    {
        // Same person and same day as "r1" but already closed, so the page has to choose between
        // the two.
        CashRegisterModel earlier = openRegister("closed", registerMoment(3, 10, 7));
        earlier.closedAt = registerMoment(3, 10, 8);
        seed(earlier);
        seed(openRegister("r1", registerMoment(3, 10, 9)));
        CashRegisterScreenModel page(m_engines.context->services(), "s1", "Ravi");
        QTRY_VERIFY(page.hasRegister() && page.mayClose());
        QCOMPARE(page.expectedText(), QString("Expected cash: Rs. 1180.00"));
        QCOMPARE(page.shownMovements().size(), 3);
        // The closer is named separately from the register's person, who is Ravi here.
        QCOMPARE(page.closedByName(), QString("Admin"));
        // Refused at once by the return value, before any close starts. The comma in "1,175" is
        // refused too, while the padded " 1175 " below is accepted.
        QVERIFY(!page.closeRegister("abc"));
        QVERIFY(!page.closeRegister("-1"));
        QVERIFY(!page.closeRegister("1,175"));
        QVERIFY(page.closeRegister(" 1175 "));
        // True from closeRegister means that the close has begun, not that it succeeded; the
        // result is known once closing() ends and closeError() is read.
        QTRY_VERIFY(!page.closing());
        QCOMPARE(page.closeError(), QString());
        QCOMPARE(stored("r1").value("variance").toDouble(), -5.0);
        QTRY_VERIFY(!page.registerOpen());
        QVariantList summary = page.summary();
        QCOMPARE(summary.last().value<RegisterLine>().value, QString("Rs. -5.00"));

        CashRegisterScreenModel nobody(m_engines.context->services(), "s9", "Meena");
        // A person without a register is still Ready, not Empty, and the summary shows zero
        // amounts and "Not closed".
        QTRY_COMPARE(nobody.status(), ScreenModel::Status::Ready);
        QVERIFY(!nobody.hasRegister());
        QCOMPARE(nobody.noRegisterText(), QString("No cash register opened for Meena today"));
        summary = nobody.summary();
        QCOMPARE(summary.first().value<RegisterLine>().value, QString("Rs. 0.00"));
        QCOMPARE(summary.last().value<RegisterLine>().value, QString("Not closed"));
        QCOMPARE(nobody.dateText(), QString("10 Mar 2026"));
    }

    // Two tills on one store of record: the second till's copy still shows the register open,
    // and its close is refused by the store of record.
    void aSecondTillsCloseIsRefused()
    {
        QFETCH_GLOBAL(bool, cloud);
        if (!cloud)
            QSKIP("one engine in memory has no second till");
        const CashRegisterModel reg = openRegister("r1", registerMoment(3, 10));
        seed(reg);
        OtherTill till(m_engines, m_clock);
        std::unique_ptr<AppContext>& other = till.context;
        // The other till has read the register while it was open.
        const std::optional<QVariantMap> seen = awaitTask(Database(till.cache).doc(registersPath + "r1").get()).data();
        // Shows that the second till holds a copy read before the close, which the refusal below
        // depends on.
        QVERIFY(seen && seen->value("closedAt").isNull());

        // The other till's page still shows it open (its copy learns of the close at its next
        // poll, which the fake clock holds back); its close is refused and says so.
        auto page = std::make_unique<CashRegisterScreenModel>(other->services(), "s1", "Ravi");
        // The page must have loaded the open register before the first till closes it on the next
        // line; the order of these two steps is the point of the test.
        QTRY_VERIFY(page->mayClose());
        QCOMPARE(failureText(registers().closeRegister("r1", "Admin", 1175, 1180)), QString("no failure"));
        QVERIFY(failureText(other->services().get<const CashRegisterService>().closeRegister("r1", "Staff", 900, 1180))
                    .contains(CashRegisterService::alreadyClosed));
        // Accepted here because the page's copy still looks open; the refusal arrives later as
        // closeError.
        QVERIFY(page->closeRegister("900"));
        QTRY_VERIFY(!page->closing());
        QVERIFY2(page->closeError().startsWith("Error: ") && page->closeError().contains(CashRegisterService::alreadyClosed),
                 qPrintable(page->closeError()));
        // The page works on the other till's services, so it has to go before that till does.
        page.reset();
        // Read from the store of record itself, since either till's cache might answer with its
        // own copy. The first close must stand: 1175 by Admin, not 900 by Staff.
        const std::optional<StoredDocument> onRecord = awaitTask(m_engines.cloud->store->getDocument(registersPath + "r1"));
        QVERIFY(onRecord);
        QCOMPARE(onRecord->data.value("closingBalance").toDouble(), 1175.0);
        QCOMPARE(onRecord->data.value("closedByName").toString(), QString("Admin"));
    }
    // Today's register of a person: the newest open one of today's key, else the newest of
    // the day, else none; the key is the opening's local day, matched exactly.
    void todaysRegister_data()
    {
        QTest::addColumn<QStringList>("seeded");   // id:hour:minute:day:closed
        QTest::addColumn<QString>("expected");
        // "c" opened last, at 12:00, but is closed, so "b" from 11:00 wins over it and over "a"
        // from 09:00.
        QTest::newRow("two open, one closed: the newest open")
            << QStringList{"a:9:0:10:0", "b:11:0:10:0", "c:12:0:10:1"} << "b";
        QTest::newRow("only a closed one") << QStringList{"c:12:0:10:1"} << "c";
        // Less than a day before the clock's 18:00, yet its key is 9 March, so it is not today's.
        QTest::newRow("opened at 23:50 the day before") << QStringList{"late:23:50:9:0"} << "";
        QTest::newRow("none") << QStringList{} << "";
    }
    void todaysRegister()
    {
        QFETCH(QStringList, seeded);
        QFETCH(QString, expected);
        for (const QString& spec : seeded) {
            const QStringList part = spec.split(':');
            CashRegisterModel reg = openRegister(part[0], registerMoment(3, part[3].toInt(), part[1].toInt(), part[2].toInt()));
            // The closing hour of 20:00 lies after the clock's 18:00; for this test it matters
            // only that closedAt is set.
            if (part[4] == "1")
                reg.closedAt = registerMoment(3, part[3].toInt(), 20);
            seed(reg);
        }
        SnapshotRecorder<std::optional<CashRegisterModel>> today(registers().staffTodayRegisterStream("s1"));
        // A value is expected even with nothing seeded: the stream then gives an empty optional,
        // which is compared below as an empty id.
        QVERIFY(today.waitForValues(1));
        const std::optional<CashRegisterModel> shown = today.values().last();
        QCOMPARE(shown ? shown->id : QString(), expected);
    }

    // A balance correction brings the stored movements to the entered totals and keeps the
    // person unless one is named; closing 500 against an expected 520 stores -20.
    void balanceCorrection_data()
    {
        QTest::addColumn<QString>("personId");
        QTest::addColumn<QString>("personName");
        QTest::newRow("no person: kept") << QString() << QString();
        QTest::newRow("a person: both replaced") << "s2" << "Meena";
    }
    void balanceCorrection()
    {
        QFETCH(QString, personId);
        QFETCH(QString, personName);
        seed(openRegister("r1", registerMoment(3, 10)));
        CashRegisterService::BalanceCorrection correction;
        // 400 + 200 - 80 = 520 is the expected balance, and 500 - 520 = -20 the variance.
        correction.opening = 400;
        correction.cashIn = 200;
        correction.expenses = 80;
        correction.closing = 500;
        // Without a person the two staff fields are left untouched, which is how the correction
        // says to keep the stored ones.
        if (!personId.isEmpty()) {
            correction.staffId = personId;
            correction.staffName = personName;
        }
        QCOMPARE(failureText(registers().updateBalances("r1", correction)), QString("no failure"));
        const QVariantMap data = stored("r1");
        QCOMPARE(data.value("expectedBalance").toDouble(), 520.0);
        QCOMPARE(data.value("variance").toDouble(), -20.0);
        // A correction stores a closing balance and a variance without closing the register.
        QCOMPARE(data.value("closedAt"), QVariant());
        QCOMPARE(data.value("staffId").toString(), personId.isEmpty() ? QString("s1") : personId);
        QCOMPARE(data.value("staffName").toString(), personName.isEmpty() ? QString("Ravi") : personName);
        const CashRegisterModel after = CashRegisterModel::fromFirestore("r1", data, m_clock).take();
        // Cash in 250 + 50 down to 200: the newest 50 goes, the 250 gives 50; the expense of
        // 120 comes down to 80.
        QCOMPARE(amountsOf(after.movements), (QList<double>{200, -80}));
    }

    // Opening refuses a negative balance; a movement appended equal to a stored one in every
    // key merges into it, as array union does.
    void openingAndAppending()
    {
        CashRegisterModel fresh = openRegister("r2", m_clock.now());
        fresh.movements.clear();
        // The refused model is used again with 750 below, so the negative balance is the one thing
        // that made it fail.
        fresh.openingBalance = -1;
        QVERIFY(failureText(registers().openRegister(fresh)) != QString("no failure"));
        fresh.openingBalance = 750;
        QCOMPARE(failureText(registers().openRegister(fresh)), QString("no failure"));
        // The service derives the day key from the opening time; no date was set on the model.
        QCOMPARE(stored("r2").value("date").toString(), QString("2026-03-10"));
        QCOMPARE(failureText(registers().addCashMovement("r2", movement(40, true))), QString("no failure"));
        // The fixed timestamp in movement() makes this equal to the one before: the call succeeds,
        // yet the list keeps a single entry.
        QCOMPARE(failureText(registers().addCashMovement("r2", movement(40, true))), QString("no failure"));
        QCOMPARE(stored("r2").value("movements").toList().size(), 1);
        // Only the direction differs here, and that is enough to make it a movement of its own.
        QCOMPARE(failureText(registers().addCashMovement("r2", movement(40, false))), QString("no failure"));
        QCOMPARE(stored("r2").value("movements").toList().size(), 2);
    }

    // The person a register page names, and where each of its buttons stands.
    void displayName_data()
    {
        QTest::addColumn<QString>("stored");
        // "page" is the name the register page was opened with. It ranks after the stored name and
        // before the staff list.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the stored name") << "Ravi" << "Someone" << "Ravi";
        QTest::newRow("blank: the page's, trimmed") << "  " << " Meena " << "Meena";
        QTest::newRow("both blank: the staff list's") << "" << " " << "Listed";
        QTest::newRow("none at all") << "" << "" << "Not assigned";
    }
    void displayName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, page);
        QFETCH(QString, expected);
        CashRegisterModel reg = openRegister("r", m_clock.now());
        reg.staffName = stored;
        StaffModel listed;
        // The register belongs to "s1". The last row needs a list without that id; in the others
        // "Listed" is available and must lose to any better name.
        listed.id = expected == "Not assigned" ? "other" : "s1";
        listed.name = "Listed";
        QCOMPARE(RegisterText::staffName(reg, {listed}, page), expected);
    }

    void actionLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<double>>("widths");   // cash in, expense, close, reopen
        QTest::newRow("339: all full") << 339.0 << false << 1.0 << QList<double>{339, 339, 339, 339};
        // Two buttons share the width less a gap of 12: (340 - 12) / 2 = 164. One unit narrower,
        // in the row above, they stack at full width.
        QTest::newRow("340: two side by side") << 340.0 << false << 1.0 << QList<double>{164, 164, 340, 340};
        QTest::newRow("599: two side by side") << 599.0 << false << 1.0 << QList<double>{293.5, 293.5, 599, 599};
        // Three buttons leave two gaps: (600 - 24) / 3 = 192. Reopen keeps the full width in every
        // row.
        QTest::newRow("600: three in a line") << 600.0 << false << 1.0 << QList<double>{192, 192, 192, 600};
        QTest::newRow("large text: all full") << 800.0 << false << 1.3 << QList<double>{800, 800, 800, 800};
        // A text scale of 18 / 14, about 1.286, still allows the line, with (800 - 24) / 3 for
        // each button; 1.3 in the row above does not.
        QTest::newRow("text just within") << 800.0 << false << 18.0 / 14 << QList<double>{776.0 / 3, 776.0 / 3, 776.0 / 3, 800};
        QTest::newRow("closed: full") << 800.0 << true << 1.0 << QList<double>{800, 800, 800, 800};
    }
    void actionLayout()
    {
        QFETCH(double, width);
        QFETCH(bool, closed);
        QFETCH(double, scale);
        QFETCH(QList<double>, widths);
        const RegisterActionLayout layout = RegisterActionLayout::of(width, closed, scale);
        QCOMPARE((QList<double>{layout.cashIn, layout.expense, layout.close, layout.reopen}), widths);
    }

    // On the store of record: a correction made on a page that read the register before
    // another till added a movement keeps that movement.
    void aCorrectionKeepsAnotherTillsMovement()
    {
        QFETCH_GLOBAL(bool, cloud);
        if (!cloud)
            QSKIP("one engine in memory has no second till");
        seed(openRegister("r1", registerMoment(3, 10)));
        CashRegisterScreenModel page(m_engines.context->services(), "s1", "Ravi");
        // The page must hold the three movements before the other till adds its own, or there
        // would be no outdated view to correct from.
        QTRY_VERIFY(page.hasRegister() && page.shownMovements().size() == 3);
        OtherTill till(m_engines, m_clock);
        std::unique_ptr<AppContext>& other = till.context;
        CashMovement late = movement(70, false, "Gas");
        // 123 microseconds later than the others; it also differs in amount and reason, so it is
        // added as a fourth movement and not merged.
        late.timestamp = Timestamp::fromMicroseconds(1'700'000'000'000'123);
        QCOMPARE(failureText(other->services().get<const CashRegisterService>().addCashMovement("r1", late)),
                 QString("no failure"));
        // This page still shows three; its correction of the first runs on the stored four.
        QCOMPARE(page.shownMovements().size(), 3);
        // The first argument is the movement's position in the list. The amount and reason come as
        // typed text, and the reason is trimmed before it is stored.
        QVERIFY(page.editMovement(0, true, "260", " Sale "));
        QTRY_VERIFY(!page.isRunning("editMovement"));
        const std::optional<StoredDocument> onRecord = awaitTask(m_engines.cloud->store->getDocument(registersPath + "r1"));
        QVERIFY(onRecord);
        const CashRegisterModel after = CashRegisterModel::fromFirestore("r1", onRecord->data, m_clock).take();
        // 250 became 260 and the other till's -70 is still there; writing back the page's three
        // movements would have dropped it.
        QCOMPARE(amountsOf(after.movements), (QList<double>{260, 50, -120, -70}));
        QCOMPARE(after.movements.first().reason, QString("Sale"));
    }
};

// Supplies main with an application object, which the event processing in these tests needs. The
// class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestCashRegister)
#include "tst_cash_register.moc"
