/*
 * Checks that a signed-in member can read the shifts and cash registers that name them, and is
 * refused those of a colleague. Each data row seeds one record of each kind of owner into a served
 * store, then reads them twice: through the app's screen models on a till, and through a bare
 * network link. The second pass shows that the refusal comes from the store and does not depend on
 * what the screens ask for.
 */
#include "network_store_link.h"

#include "features/staff/screens/cash_register_history_screen_model.h"
#include "features/staff/screens/shift_schedule_screen_model.h"
#include "features/staff/services/cash_register_service.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"
#include "support/store_rules_requests.h"
#include "support/store_rules_table.h"

#include <QTest>

namespace {

QVariantMap shiftOf(const QString& staffId, const Timestamp& day)
{
    return {{"staffId", staffId}, {"staffName", staffId}, {"role", "waiter"}, {"shiftType", "morning"},
            {"date", QVariant::fromValue(day)}, {"startTime", QVariant::fromValue(day)},
            {"endTime", QVariant::fromValue(day)}, {"isSwapRequested", false}, {"createdAt", QVariant::fromValue(day)}};
}

// The null closedAt leaves the register open. The date comes from the service's own dayKey(), so
// the seeded key has the form the app itself uses.
QVariantMap registerOf(const QString& staffId, const Timestamp& openedAt)
{
    return {{"staffId", staffId}, {"staffName", staffId}, {"date", CashRegisterService::dayKey(openedAt)},
            {"openedAt", QVariant::fromValue(openedAt)}, {"closedAt", QVariant()}, {"openingBalance", 500.0},
            {"movements", QVariantList()}};
}

}  // namespace

// A member who holds their own attendance reads the shifts and registers naming them from the
// store of record, through the app's own streams and over the wire, and not another's.
class TestOwnStaffRecords : public QObject
{
    Q_OBJECT

private slots:
    void aMemberReadsOnlyTheirOwnShiftsAndRegisters_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::newRow("shifts") << "shifts";
        QTest::newRow("cash registers") << "cashRegisters";
    }
    void aMemberReadsOnlyTheirOwnShiftsAndRegisters()
    {
        QFETCH(QString, collection);
        FakeClock clock;
        ServedStoreFixture served(clock);
        served.put(StoreRulesTable::seed());
        const Timestamp today = Timestamp::fromDateTime(QDateTime(clock.now().toDateTime().date(), QTime(0, 0)));
        const QString base = QStringLiteral("users/ownerA/%1/").arg(collection);
        const bool shifts = collection == QLatin1String("shifts");
        const auto record = [&](const QString& staffId) { return shifts ? shiftOf(staffId, today) : registerOf(staffId, today); };
        // Apart from the staff id and the name copied from it, the two records are alike, so only
        // the owner can decide which one is readable. "m-staff" has to equal the uid of the caller
        // named "staff", since the pages below ask by that uid.
        served.put({{base + "mine", record("m-staff")}, {base + "theirs", record("m-cashier")}});
        const StoreRulesTable::Caller& staff = StoreRulesTable::callerNamed("staff");
        {
            ServedTill till(served, clock, staff.uid, staff.email, "ownerA");
            // True once the page has left Loading, whether it ended Ready or Failed; false after
            // ten seconds without an answer. The callers check the outcome separately.
            const auto settled = [](const ScreenModel& page) {
                return QTest::qWaitFor([&] { return page.status() != ScreenModel::Status::Loading; }, 10000);
            };
            if (shifts) {
                ShiftScheduleScreenModel own(till.context->services(), staff.uid, true);
                QVERIFY(settled(own));
                QVERIFY2(own.status() == ScreenModel::Status::Ready, qPrintable(own.errorText()));
                QCOMPARE(own.shownShifts().size(), 1);
                QCOMPARE(own.shownShifts().first().id, QString("mine"));
                // The till is still signed in as the staff member and only the id asked for
                // changes. The page has to end as Failed: an empty list would look as if the
                // colleague had no shifts.
                ShiftScheduleScreenModel another(till.context->services(), "m-cashier", true);
                QVERIFY(settled(another));
                QCOMPARE(another.status(), ScreenModel::Status::Failed);
            } else {
                CashRegisterHistoryScreenModel own(till.context->services(), staff.uid);
                QVERIFY(settled(own));
                QVERIFY2(own.status() == ScreenModel::Status::Ready, qPrintable(own.errorText()));
                QCOMPARE(own.shownRows().size(), 1);
                QCOMPARE(own.shownRows().first().id, QString("mine"));
                CashRegisterHistoryScreenModel another(till.context->services(), "m-cashier");
                QVERIFY(settled(another));
                QCOMPARE(another.status(), ScreenModel::Status::Failed);
                QVERIFY(another.notice().startsWith("Error: "));
            }
        }
        const std::shared_ptr<NetworkStoreLink> link = served.linkAs(staff.uid, staff.email, clock);
        // errorOf() gives something that tests false when the read goes through, so this line
        // expects success and the next one a refusal.
        QVERIFY(!errorOf([&] { return link->getDocument(base + "mine"); }));
        QVERIFY(StoreRulesTable::isRefusal(errorOf([&] { return link->getDocument(base + "theirs"); })));
        // With no filter on the staff id the query covers both records. It is refused as a whole,
        // rather than answered with just the caller's own record.
        QuerySpec everyone;
        everyone.path = QStringLiteral("users/ownerA/") + collection;
        QVERIFY(StoreRulesTable::isRefusal(errorOf([&] { return link->runQuery(everyone); })));
    }
};

QTEST_GUILESS_MAIN(TestOwnStaffRecords)
#include "tst_own_staff_records.moc"
