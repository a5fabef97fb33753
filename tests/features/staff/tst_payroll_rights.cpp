/*
 * Checks how the payroll model reports a refusal by the store's rules, for a save and for a read.
 * The first test seeds a member's rights, signs that member in and publishes the keys before it
 * builds the model. The second serves a store of record, reads through the model on a till, and
 * then asks the same store over a bare link.
 */
#include "network_store_link.h"

#include "features/staff/screens/staff_payroll_screen_model.h"
#include "../permissions/permission_test_store.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"
#include "support/store_rules_requests.h"
#include "support/store_rules_table.h"

#include <QTest>

namespace {

Timestamp payrollDay(int month, int day)
{
    return Timestamp::fromDateTime(QDateTime(QDate(2026, month, day), QTime(0, 0)));
}

// A salary payment as stored, paid on 27 February 2026 for the month that starts on 1 February;
// the staff id doubles as the name.
QVariantMap salaryOf(const QString& staffId, double amount)
{
    return {{"staffId", staffId}, {"staffName", staffId}, {"type", "salary"}, {"amount", amount}, {"paidThrough", "Cash"},
            {"paidOn", QVariant::fromValue(payrollDay(2, 27))}, {"salaryMonth", QVariant::fromValue(payrollDay(2, 1))}};
}

}  // namespace

// Saves under a member's rights: refused without create on "/staff", the dialog keeping its
// values and showing why.
class TestPayrollRights : public QObject
{
    Q_OBJECT

private slots:
    void aRefusedSaveIsShownInTheDialog()
    {
        PermissionTestStore store;
        StoreMember member = memberRecord(StoreRole::staff);
        // With customOnly the map below decides: view without create on "/staff".
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = PermissionMap{{"/staff", QStringList{"view"}}};
        store.seed("users/store1/members/member1", member.toFirestore());
        store.signInToStore1("member1");
        store.publishKeys();
        StaffPayrollScreenModel model(store.context().services(), "s1", "Ravi", true, true);
        model.beginAdd();
        // True means just that the save was started. The refusal arrives later, once saving() has
        // fallen back to false.
        QVERIFY(model.saveAdd("20000", "", 0));
        QTRY_VERIFY(!model.saving());
        QVERIFY2(model.dialogError().startsWith("Error: "), qPrintable(model.dialogError()));
        QVERIFY(model.dialogError().contains("permission", Qt::CaseInsensitive));
        // Reads the collection past the model, to show that no payment was left behind.
        const QuerySnapshot left = awaitTask(Database(store.cloudEngine()).collection("users/store1/payrollPayments").get());
        QVERIFY(left.docs().isEmpty());
    }

    // A member who holds their own attendance reads the payments naming them through the
    // app's own stream, and neither another's payment nor the whole list.
    void aMemberReadsOnlyTheirOwnPayments()
    {
        FakeClock clock;
        ServedStoreFixture served(clock);
        served.put(StoreRulesTable::seed());
        const QString base = QStringLiteral("users/ownerA/payrollPayments/");
        // The two differ in the member they name: "m-staff" is the uid of the caller used below.
        served.put({{base + "mine", salaryOf("m-staff", 12000)},
                    {base + "theirs", salaryOf("m-cashier", 15000)}});
        const StoreRulesTable::Caller& staff = StoreRulesTable::callerNamed("staff");
        {
            // The models are declared after the till, so they are destroyed before the context
            // whose services they were given.
            ServedTill till(served, clock, staff.uid, staff.email, "ownerA");
            StaffPayrollScreenModel own(till.context->services(), staff.uid, "Ravi", false, false);
            // Waits for Loading to end, not for Ready, so that a failed read prints its error at
            // once.
            QVERIFY(QTest::qWaitFor([&] { return own.status() != ScreenModel::Status::Loading; }, 10000));
            QVERIFY2(own.status() == ScreenModel::Status::Ready, qPrintable(own.errorText()));
            QCOMPARE(own.shownRows().size(), 1);
            QCOMPARE(own.shownRows().first().id, QString("mine"));

            // Asking for another member's payments must fail, not come back as an empty list that
            // looks like no payments.
            StaffPayrollScreenModel another(till.context->services(), "m-cashier", "Meena", false, false);
            QVERIFY(QTest::qWaitFor([&] { return another.status() != ScreenModel::Status::Loading; }, 10000));
            QCOMPARE(another.status(), ScreenModel::Status::Failed);
            QVERIFY(another.notice().startsWith("Error: "));
        }
        const std::shared_ptr<NetworkStoreLink> link = served.linkAs(staff.uid, staff.email, clock);
        QVERIFY(!errorOf([&] { return link->getDocument(base + "mine"); }));
        QVERIFY(StoreRulesTable::isRefusal(errorOf([&] { return link->getDocument(base + "theirs"); })));
        // No filter is set, so the query also covers the payment naming someone else; it is
        // refused whole, not cut down to the readable one.
        QuerySpec everyone;
        everyone.path = QStringLiteral("users/ownerA/payrollPayments");
        QVERIFY(StoreRulesTable::isRefusal(errorOf([&] { return link->runQuery(everyone); })));
    }
};

QTEST_GUILESS_MAIN(TestPayrollRights)
#include "tst_payroll_rights.moc"
