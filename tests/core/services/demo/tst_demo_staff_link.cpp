/*
 * Checks the rules that connect a store member to a staff record in both directions. One direction
 * gives the staff role for a member, with a fallback for custom names that match none. The other
 * builds the member from a staff record, either new or based on an existing member whose role and
 * name are kept while they still fit. The calls are static and need no database, so each case
 * builds its records and compares the result.
 */
#include "core/data/db/database_error.h"
#include "core/services/demo/demo_staff_link_service.h"

#include <QTest>

namespace {

StoreMember memberWithRole(StoreRole role, std::optional<QString> customRoleName = std::nullopt)
{
    StoreMember member;
    member.uid = QStringLiteral("staff_0001");
    member.role = role;
    member.customRoleName = std::move(customRoleName);
    // Differs from the staff record's 5000, so a test can tell whether a member's joining date was
    // kept or taken from the staff record.
    member.joinedAt = Timestamp::fromMicroseconds(1000);
    return member;
}

StaffModel staffWithRole(StaffRole role)
{
    StaffModel staff;
    staff.id = QStringLiteral("staff_0001");
    staff.name = QStringLiteral("Kiran Rao");
    staff.email = QStringLiteral("kiran.rao@example.com");
    staff.role = role;
    staff.createdAt = Timestamp::fromMicroseconds(5000);
    // The members built from this record are expected to have customOnly, so the mode is seen to
    // be set and not copied.
    staff.permissionMode = PermissionMode::roleOnly;
    return staff;
}

}  // namespace

// How a demo member's role and a staff role map onto each other, and the member a staff
// record gives.
class TestDemoStaffLink : public QObject
{
    Q_OBJECT
private slots:
    void staffRoleOfAMember_data()
    {
        // The roles travel through the data table as plain integers and are turned back into enums
        // in the test.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("customRoleName");
        QTest::addColumn<int>("expected");
        QTest::newRow("manager") << int(StoreRole::manager) << QString() << int(StaffRole::manager);
        QTest::newRow("cashier") << int(StoreRole::cashier) << QString() << int(StaffRole::cashier);
        // Several member roles can share one staff role: accountant and cashier both give cashier,
        // so the way back needs the existing member to choose between them.
        QTest::newRow("accountant") << int(StoreRole::accountant) << QString() << int(StaffRole::cashier);
        QTest::newRow("staff") << int(StoreRole::staff) << QString() << int(StaffRole::waiter);
        // Spaces around the custom name are ignored, so "  Chef " is still matched.
        QTest::newRow("custom chef, spaced") << int(StoreRole::custom) << QStringLiteral("  Chef ") << int(StaffRole::chef);
        // No staff role goes with "Host", so the result is the fallback the test passes in, which
        // is manager.
        QTest::newRow("custom host keeps the fallback") << int(StoreRole::custom) << QStringLiteral("Host") << int(StaffRole::manager);
        QTest::newRow("custom without a name") << int(StoreRole::custom) << QString() << int(StaffRole::manager);
    }

    void staffRoleOfAMember()
    {
        QFETCH(int, role);
        QFETCH(QString, customRoleName);
        QFETCH(int, expected);
        // A null string in the table stands for no custom name at all, so the member gets an empty
        // optional and not an empty name.
        const StoreMember member = memberWithRole(StoreRole(role), customRoleName.isNull() ? std::nullopt : std::optional(customRoleName));
        QCOMPARE(int(DemoStaffLinkService::staffRole(member, StaffRole::manager)), expected);
    }

    void theOwnerIsNoStaff()
    {
        try {
            DemoStaffLinkService::staffRole(memberWithRole(StoreRole::owner), StaffRole::waiter);
            // Reached only when the call returns a role: for the owner even a valid fallback must
            // not be used.
            QFAIL("no error");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.message(), QStringLiteral("The demo owner cannot be PIN staff."));
        }
    }

    void memberOfANewStaffRecord()
    {
        const StoreMember chef = DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::chef));
        // Store roles have no chef of their own, so the member becomes custom and the name carries
        // the role. A manager, below, maps directly and has no custom name.
        QCOMPARE(chef.role, StoreRole::custom);
        QCOMPARE(chef.customRoleName, QStringLiteral("Chef"));
        QCOMPARE(chef.status, MemberStatus::active);
        QCOMPARE(chef.permissionMode, PermissionMode::customOnly);
        // With no existing member, the joining date is the time the staff record was created.
        QCOMPARE(chef.joinedAt, Timestamp::fromMicroseconds(5000));
        QCOMPARE(chef.invitedBy, QStringLiteral("demo_restaurant"));
        QVERIFY(chef.permissions && !chef.permissions->isEmpty());
        // Both sets must agree, because the member's mode is customOnly.
        QCOMPARE(chef.customPermissions, chef.permissions);

        StaffModel inactive = staffWithRole(StaffRole::manager);
        inactive.isActive = false;
        const StoreMember manager = DemoStaffLinkService::memberForStaff(inactive);
        QCOMPARE(manager.role, StoreRole::manager);
        QVERIFY(!manager.customRoleName);
        QCOMPARE(manager.status, MemberStatus::disabled);
        // Rights are those of the role, as if the record were active.
        QCOMPARE(manager.permissions, DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::manager)).permissions);
        // Shows that the rights depend on the role. One fixed set for everybody would pass the
        // check before this one.
        QVERIFY(manager.permissions != chef.permissions);
    }

    void anExistingMemberKeepsWhatStillFits()
    {
        // The custom name "Waiter" no longer fits a chef: the member takes the chef's label.
        const StoreMember waiter = memberWithRole(StoreRole::custom, QStringLiteral("Waiter"));
        const StoreMember moved = DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::chef), waiter);
        QCOMPARE(moved.role, StoreRole::custom);
        QCOMPARE(moved.customRoleName, QStringLiteral("Chef"));
        // Only the name changes: the member keeps the joining date 1000 and does not take the
        // staff record's 5000.
        QCOMPARE(moved.joinedAt, Timestamp::fromMicroseconds(1000));

        // An accountant works as a cashier, so a cashier record keeps the accountant role.
        const StoreMember accountant = memberWithRole(StoreRole::accountant);
        QCOMPARE(DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::cashier), accountant).role,
                 StoreRole::accountant);

        const StoreMember sousChef = memberWithRole(StoreRole::custom, QStringLiteral("chef"));
        // The match ignores case, and a name that fits is kept as written: "chef" is not replaced
        // by the label "Chef".
        QCOMPARE(DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::chef), sousChef).customRoleName,
                 QStringLiteral("chef"));
    }
};

QTEST_GUILESS_MAIN(TestDemoStaffLink)
#include "tst_demo_staff_link.moc"
