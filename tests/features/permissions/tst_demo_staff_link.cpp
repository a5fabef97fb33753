/*
 * Exercises the service that keeps a demo store's staff records and member records in step. The
 * mapping functions and the PIN search are called directly with records built in memory, while the
 * other operations run against the demo database that is opened and closed around each test. The
 * two records of a pair share one id, which the member also carries in its staffId field, and a
 * separate counter document holds the number at which the next PIN search starts. Tests prepare
 * documents, await an operation and read the documents back. The fake clock stands still unless
 * moved, so times can be compared exactly.
 */
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/demo/local_demo_database.h"
#include "core/utils/pin_hash.h"
#include "domain/permissions/permission_config.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QTest>

namespace {

// Not a whole number of milliseconds, so a time shortened to milliseconds on its way through the
// database would fail the exact comparisons.
const Timestamp kNow = Timestamp::fromMicroseconds(Q_INT64_C(1797325200123456));
// The collection paths end in a slash so that a record's id can be appended directly. The store's
// id, demo_restaurant, is also the member id of its owner.
const QString kStaff = QStringLiteral("users/demo_restaurant/staff/");
const QString kMembers = QStringLiteral("users/demo_restaurant/members/");
const QString kCounter = QStringLiteral("users/demo_restaurant/demoState/staffPins");

// joinedAt is 1000 here while staffWithRole sets createdAt to 5000, so a test can tell from the
// value which record a joining time was taken from.
StoreMember memberWithRole(StoreRole role, std::optional<QString> customRoleName = std::nullopt)
{
    StoreMember member;
    member.uid = QStringLiteral("staff_0001");
    member.role = role;
    member.customRoleName = std::move(customRoleName);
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
    staff.permissionMode = PermissionMode::roleOnly;
    return staff;
}

// A staff record of the demo store holding the PIN, hashed; "legacy:" before it keeps the clear
// PIN of a document from before hashing.
QVariantMap staffHolding(const QString& id, const QString& pin)
{
    // The e-mail is built from the id, which keeps the seeded records distinct: an invitation is
    // refused when its address is already in use.
    StaffModel staff = staffWithRole(StaffRole::waiter);
    staff.id = id;
    staff.email = id + QStringLiteral("@example.com");
    // The prefix is seven characters long, so "legacy:4133" stores "4133" in the pin field, and
    // the record gets no pinHash.
    if (pin.startsWith(QLatin1String("legacy:"))) {
        QVariantMap data = staff.toFirestore();
        data.insert(QStringLiteral("pin"), pin.mid(7));
        return data;
    }
    staff.pinHash = PinHash::hash(pin);
    return staff.toFirestore();
}

}  // namespace

// How a demo member's role and a staff role map onto each other, the member a staff record
// gives, and the pairs in the demo database: invitation with the next free PIN, member and
// staff changes carried across, and deletion.
class TestDemoStaffLink : public QObject
{
    Q_OBJECT


    FakeClock m_clock{kNow};
    AppDatabase m_database{m_clock, nullptr};
    // Members are constructed in the order they are declared, and the service takes the database
    // and the clock, so it has to stay below both.
    DemoStaffLinkService m_links{m_database, m_clock};

    // Asks for the demo database anew on each call, since every test begins a demo of its own.
    Database demo() const { return Database(m_database.demoDatabase()); }
    void put(const QString& path, const QVariantMap& data) { awaitTask(demo().doc(path).set(data)); }
    // Gives nullopt when there is no document at the path, which the tests use to show that a
    // record was not created or is gone.
    std::optional<QVariantMap> read(const QString& path) const { return awaitTask(demo().doc(path).get()).data(); }

    // A waiter whose member is custom "Waiter", as the seed pairs them.
    void putPair(const QString& id)
    {
        StaffModel staff = staffWithRole(StaffRole::waiter);
        staff.id = id;
        // This text is not the hash of a PIN. It is a recognisable value that a later test expects
        // to find unchanged after a member update.
        staff.pinHash = QStringLiteral("$argon2id$stored");
        put(kStaff + id, staff.toFirestore());
        // The member is derived by the service's own mapping, so the pair agrees from the start.
        // staffId is not part of what toFirestore gives and is added separately.
        QVariantMap member = DemoStaffLinkService::memberForStaff(staff).toFirestore();
        member.insert(QStringLiteral("staffId"), id);
        put(kMembers + id, member);
    }

    // The owner has a member record but no staff record, and its id is that of the store.
    void putOwner()
    {
        StoreMember owner = memberWithRole(StoreRole::owner);
        owner.uid = QStringLiteral("demo_restaurant");
        owner.displayName = QStringLiteral("Demo Owner");
        owner.status = MemberStatus::active;
        put(kMembers + owner.uid, owner.toFirestore());
    }

private slots:
    void staffRoleOfAMember_data()
    {
        // The enums travel as int, so they need no metatype registration to serve as test data.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("customRoleName");
        QTest::addColumn<int>("expected");
        QTest::newRow("manager") << int(StoreRole::manager) << QString() << int(StaffRole::manager);
        QTest::newRow("cashier") << int(StoreRole::cashier) << QString() << int(StaffRole::cashier);
        // Two member roles lead to cashier: an accountant has no staff role of its own. This is
        // why the way back from a staff record has to look at the member that already exists.
        QTest::newRow("accountant") << int(StoreRole::accountant) << QString() << int(StaffRole::cashier);
        QTest::newRow("staff") << int(StoreRole::staff) << QString() << int(StaffRole::waiter);
        // The custom name is matched with the blanks around it ignored, so "  Chef " gives chef.
        QTest::newRow("custom chef, spaced") << int(StoreRole::custom) << QStringLiteral("  Chef ") << int(StaffRole::chef);
        // "Host" matches no staff role, so the result is the fallback that the caller passes in,
        // here manager.
        QTest::newRow("custom host keeps the fallback") << int(StoreRole::custom) << QStringLiteral("Host") << int(StaffRole::manager);
        QTest::newRow("custom without a name") << int(StoreRole::custom) << QString() << int(StaffRole::manager);
    }

    void staffRoleOfAMember()
    {
        QFETCH(int, role);
        QFETCH(QString, customRoleName);
        QFETCH(int, expected);
        // A null string stands for a member with no custom name and becomes nullopt.
        const StoreMember member = memberWithRole(StoreRole(role), customRoleName.isNull() ? std::nullopt : std::optional(customRoleName));
        QCOMPARE(int(DemoStaffLinkService::staffRole(member, StaffRole::manager)), expected);
    }

    void theOwnerIsNoStaff()
    {
        // staffRole is a plain function and throws directly, so the error is caught here and not
        // through errorOf, which the asynchronous operations use.
        try {
            DemoStaffLinkService::staffRole(memberWithRole(StoreRole::owner), StaffRole::waiter);
            QFAIL("no error");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.message(), QStringLiteral("The demo owner cannot be PIN staff."));
        }
    }

    void memberOfANewStaffRecord()
    {
        const StoreMember chef = DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::chef));
        // The member roles have no chef, so the member becomes custom and carries the staff role's
        // label as its name.
        QCOMPARE(chef.role, StoreRole::custom);
        QCOMPARE(chef.customRoleName, QStringLiteral("Chef"));
        QCOMPARE(chef.status, MemberStatus::active);
        // The staff record says roleOnly, yet the member is customOnly: its rights are written out
        // in full, the same map in permissions and customPermissions.
        QCOMPARE(chef.permissionMode, PermissionMode::customOnly);
        // With no earlier member to take a joining time from, the creation time of the staff
        // record is used.
        QCOMPARE(chef.joinedAt, Timestamp::fromMicroseconds(5000));
        QCOMPARE(chef.invitedBy, QStringLiteral("demo_restaurant"));
        QVERIFY(chef.permissions && !chef.permissions->isEmpty());
        QCOMPARE(chef.customPermissions, chef.permissions);

        StaffModel inactive = staffWithRole(StaffRole::manager);
        inactive.isActive = false;
        const StoreMember manager = DemoStaffLinkService::memberForStaff(inactive);
        QCOMPARE(manager.role, StoreRole::manager);
        // Manager exists among the member roles, so no custom name is needed.
        QVERIFY(!manager.customRoleName);
        QCOMPARE(manager.status, MemberStatus::disabled);
        // Rights are those of the role, as if the record were active.
        QCOMPARE(manager.permissions, DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::manager)).permissions);
        // Guards the comparison above: it would prove little if every role received the same
        // rights.
        QVERIFY(manager.permissions != chef.permissions);
    }

    void anExistingMemberKeepsWhatStillFits()
    {
        // The custom name "Waiter" no longer fits a chef: the member takes the chef's label.
        const StoreMember waiter = memberWithRole(StoreRole::custom, QStringLiteral("Waiter"));
        // The role and name follow the staff record, but the joining time is kept from the
        // existing member: 1000, not the 5000 of the staff record.
        const StoreMember moved = DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::chef), waiter);
        QCOMPARE(moved.role, StoreRole::custom);
        QCOMPARE(moved.customRoleName, QStringLiteral("Chef"));
        QCOMPARE(moved.joinedAt, Timestamp::fromMicroseconds(1000));

        // An accountant works as a cashier, so a cashier record keeps the accountant role.
        const StoreMember accountant = memberWithRole(StoreRole::accountant);
        QCOMPARE(DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::cashier), accountant).role,
                 StoreRole::accountant);

        // "chef" fits a chef record although the label is "Chef", so the match ignores case and
        // the member keeps its own spelling.
        const StoreMember sousChef = memberWithRole(StoreRole::custom, QStringLiteral("chef"));
        QCOMPARE(DemoStaffLinkService::memberForStaff(staffWithRole(StaffRole::chef), sousChef).customRoleName,
                 QStringLiteral("chef"));
    }

    // Runs before each test and before each row of a data-driven one, so no row sees documents of
    // another. The clock is set back because some tests move it.
    void init()
    {
        m_clock.set(kNow);
        m_database.beginDemo();
    }

    void cleanup() { m_database.endDemo(); }

    void refusedOutsideADemo_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("invite") << 0;
        QTest::newRow("update member") << 1;
        QTest::newRow("write staff") << 2;
        QTest::newRow("delete pair") << 3;
    }

    void refusedOutsideADemo()
    {
        QFETCH(int, operation);
        // Ends the demo that init began, so each operation is called with no demo running. It must
        // then fail with a State error before doing anything else.
        m_database.endDemo();
        // Wraps the chosen operation in one coroutine, so a single errorOf call covers all four
        // although their return types differ.
        const std::optional<DatabaseError> error = errorOf([&]() -> QCoro::Task<> {
            switch (operation) {
            case 0:
                co_await m_links.inviteMember(std::nullopt, QStringLiteral("Asha"), QStringLiteral("asha@example.com"));
                break;
            case 1:
                co_await m_links.updateMember(QStringLiteral("staff_0001"), {});
                break;
            case 2:
                co_await m_links.writeStaff(QStringLiteral("staff_0001"), {});
                break;
            default:
                co_await m_links.deletePair(QStringLiteral("staff_0001"));
            }
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::State);
        QCOMPARE(error->message(), QStringLiteral("Staff linking is available only in the local demo."));
    }

    void inviteWritesTheStaffRecordTheMemberAndTheCounter()
    {
        // Same e-mail but for letter case: a different person.
        put(kStaff + QStringLiteral("staff_0001"), staffHolding(QStringLiteral("Asha.Nair"), QStringLiteral("4101")));

        // The blanks around the arguments are deliberate. Name and e-mail are stored trimmed,
        // while the custom role name is kept as given and trimmed just for finding the staff role.
        const DemoStaffLinkService::Invitation invitation = awaitTask(
            m_links.inviteMember(QStringLiteral(" Chef "), QStringLiteral("  Asha Nair "), QStringLiteral(" asha.nair@example.com ")));
        // With no counter document the search starts at 4131, and the seeded 4101 does not stand
        // in its way.
        QCOMPARE(invitation.pin, QStringLiteral("4131"));
        const StoreMember& member = invitation.member;
        QVERIFY(!member.uid.isEmpty());
        QCOMPARE(member.email, QStringLiteral("asha.nair@example.com"));
        QCOMPARE(member.displayName, QStringLiteral("Asha Nair"));
        QCOMPARE(member.role, StoreRole::custom);
        QCOMPARE(member.customRoleName, QStringLiteral(" Chef "));
        QCOMPARE(member.status, MemberStatus::active);
        QCOMPARE(member.permissionMode, PermissionMode::customOnly);
        // An invited member starts with the minimal rights, whatever its role name: "Chef" does
        // not bring the chef's rights with it.
        QCOMPARE(member.permissions, PermissionConfig::minimalAssignedPermissions());
        QCOMPARE(member.customPermissions, member.permissions);
        QCOMPARE(member.joinedAt, kNow);
        QCOMPARE(member.invitedBy, QStringLiteral("demo_restaurant"));

        // The whole document is compared, so a field too many or too few fails as well. staffId is
        // the one addition to what the returned member holds.
        QVariantMap expectedMember = member.toFirestore();
        expectedMember.insert(QStringLiteral("staffId"), member.uid);
        QCOMPARE(read(kMembers + member.uid), expectedMember);

        const std::optional<QVariantMap> staffData = read(kStaff + member.uid);
        QVERIFY(staffData);
        const auto staff = StaffModel::fromFirestore(member.uid, *staffData);
        QVERIFY(staff.ok());
        QCOMPARE(staff->name, QStringLiteral("Asha Nair"));
        QCOMPARE(staff->email, QStringLiteral("asha.nair@example.com"));
        // The invitation takes no phone number, so the field stays unset instead of becoming an
        // empty text.
        QVERIFY(!staff->phone);
        QCOMPARE(staff->role, StaffRole::chef);
        QVERIFY(staff->isActive);
        QCOMPARE(staff->createdAt, kNow);
        QVERIFY(!staff->updatedAt);
        QCOMPARE(staff->permissionMode, PermissionMode::customOnly);
        // The staff record gets the member's effective rights, so both records of the pair grant
        // the same from the start.
        QCOMPARE(staff->permissions, member.effectivePermissions());
        QCOMPARE(staff->customPermissions, member.effectivePermissions());
        // Only the hash is stored.
        QVERIFY(!staffData->contains(QStringLiteral("pin")));
        // The clear PIN is handed out in the returned invitation, and the stored record can merely
        // confirm it through verifyPin.
        QVERIFY(staffData->value(QStringLiteral("pinHash")).toString() != invitation.pin);
        QVERIFY(staff->verifyPin(invitation.pin));

        const std::optional<QVariantMap> counter = read(kCounter);
        // The counter is one past the PIN just given: 4131 + 1.
        QCOMPARE(counter, (QVariantMap{{QStringLiteral("nextPin"), QVariant::fromValue<qint64>(4132)}}));
    }

    void pinSearch_data()
    {
        QTest::addColumn<qint64>("nextPin");   // -1: no counter document
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("pin");      // empty: refused
        QTest::addColumn<qint64>("counterAfter");
        QTest::newRow("starting number") << qint64(-1) << QStringList() << QStringLiteral("4131") << qint64(4132);
        // 4131 and 4132 are taken by hash and 4133 in the clear, so 4134 is the first free one.
        // The order of the records does not matter.
        QTest::newRow("taken PINs are skipped, a clear legacy one too")
            << qint64(-1) << QStringList{QStringLiteral("4132"), QStringLiteral("4131"), QStringLiteral("legacy:4133")}
            << QStringLiteral("4134") << qint64(4135);
        // The counter wins over the starting number: the search begins at 5000 even though lower
        // PINs are free.
        QTest::newRow("the counter is where the search resumes")
            << qint64(5000) << QStringList{QStringLiteral("4131")} << QStringLiteral("5000") << qint64(5001);
        // The counter may come to stand at 10000, one past the highest PIN. The last row covers a
        // search that starts from there.
        QTest::newRow("the last PIN") << qint64(9999) << QStringList() << QStringLiteral("9999") << qint64(10000);
        // 9999 is taken, the search goes on at 1000, which is taken too, and ends at 1001, leaving
        // the counter at 1002.
        QTest::newRow("the last PIN is taken: on from the lowest")
            << qint64(9999) << QStringList{QStringLiteral("9999"), QStringLiteral("1000")} << QStringLiteral("1001")
            << qint64(1002);
        QTest::newRow("past the last: from the lowest") << qint64(10000) << QStringList() << QStringLiteral("1000")
                                                        << qint64(1001);
    }

    void pinSearch()
    {
        QFETCH(qint64, nextPin);
        QFETCH(QStringList, taken);
        QFETCH(QString, pin);
        QFETCH(qint64, counterAfter);
        // Each record gets an id of its own, "taken_0", "taken_1" and so on, and with it an e-mail
        // of its own.
        for (qsizetype i = 0; i < taken.size(); ++i)
            put(kStaff + QStringLiteral("taken_%1").arg(i), staffHolding(QStringLiteral("taken_%1").arg(i), taken.at(i)));
        // A negative value leaves the counter document out, which is different from a counter of
        // 0.
        if (nextPin >= 0)
            put(kCounter, {{QStringLiteral("nextPin"), QVariant::fromValue(nextPin)}});

        TaskProbe<DemoStaffLinkService::Invitation> invitation(
            m_links.inviteMember(std::nullopt, QStringLiteral("Ravi"), QStringLiteral("ravi@example.com")));
        // A stored hash cannot be turned back into a PIN; a candidate has to be checked against
        // it, which takes time. Hence the long limit of 60 s.
        QVERIFY(QTest::qWaitFor([&] { return invitation.isDone(); }, 60000));
        const qsizetype staffCount = awaitTask(demo().collection(QStringLiteral("users/demo_restaurant/staff")).get()).size();
        if (pin.isEmpty()) {
            QCOMPARE(invitation.errorText(), QStringLiteral("No demo staff PINs are available."));
            QVERIFY(invitation.failedWith<DatabaseError>());
            QCOMPARE(staffCount, taken.size());
            QCOMPARE(awaitTask(demo().collection(QStringLiteral("users/demo_restaurant/members")).get()).size(), 0);
        } else {
            QVERIFY2(invitation.hasValue(), qPrintable(invitation.errorText()));
            QCOMPARE(invitation.value().pin, pin);
            // One record more than was seeded: the invitation adds its own and leaves the others
            // in place.
            QCOMPARE(staffCount, taken.size() + 1);
        }
        // The next search starts after the PIN that was given, not after the number at which this
        // search began.
        QCOMPARE(read(kCounter)->value(QStringLiteral("nextPin")), QVariant::fromValue(counterAfter));
    }

    // The search goes round once: it fails only when every four-digit PIN is taken.
    void thePinSearchGoesRoundOnce_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("free");   // 0: none
        QTest::newRow("every PIN taken") << 4131 << 0;
        // From 4131 the search tries 5869 numbers up to 9999 and then 3131 from 1000 to 4130, so
        // the free one is the very last of the 9000.
        QTest::newRow("only one below the start") << 4131 << 4130;
        // A start of 10000 lies outside the range and goes on at 1000, which again makes 9999 the
        // last number tried.
        QTest::newRow("only the highest, from past it") << 10000 << 9999;
    }
    void thePinSearchGoesRoundOnce()
    {
        QFETCH(int, start);
        QFETCH(int, free);
        QList<StaffModel> staff;
        // Builds a record for every PIN in the range but the free one. With free at 0 no number is
        // left out.
        for (int pin = DemoStaffLinkService::kLowestPin; pin <= DemoStaffLinkService::kHighestPin; ++pin) {
            if (pin == free)
                continue;
            const QString id = QStringLiteral("s%1").arg(pin);
            // Clear legacy PINs are used because computing some 9000 hashes would make the test
            // far too slow.
            staff.append(*StaffModel::fromFirestore(id, staffHolding(id, QStringLiteral("legacy:%1").arg(pin))));
        }
        // Works on a list in memory, so neither the demo database nor the counter takes part.
        const std::optional<int> found = DemoStaffLinkService::firstFreePin(start, staff);
        QCOMPARE(found, free == 0 ? std::nullopt : std::optional<int>(free));
    }

    void overlappingInvitationsGetDifferentPins()
    {
        put(kStaff + QStringLiteral("staff_0001"), staffHolding(QStringLiteral("staff_0001"), QStringLiteral("4132")));
        // Both invitations are started before either is waited for, so the second begins while the
        // first may still be searching.
        TaskProbe<DemoStaffLinkService::Invitation> first(
            m_links.inviteMember(std::nullopt, QStringLiteral("Ravi"), QStringLiteral("ravi@example.com")));
        TaskProbe<DemoStaffLinkService::Invitation> second(
            m_links.inviteMember(QStringLiteral("Cashier"), QStringLiteral("Meena"), QStringLiteral("meena@example.com")));
        QVERIFY(QTest::qWaitFor([&] { return first.isDone() && second.isDone(); }, 60000));
        QVERIFY2(first.hasValue(), qPrintable(first.errorText()));
        QVERIFY2(second.hasValue(), qPrintable(second.errorText()));
        // The first takes 4131. The second must notice that, skip the seeded 4132 and take 4133,
        // which leaves the counter at 4134.
        QCOMPARE(first.value().pin, QStringLiteral("4131"));
        QCOMPARE(second.value().pin, QStringLiteral("4133"));
        QVERIFY(first.value().member.uid != second.value().member.uid);
        QCOMPARE(read(kCounter)->value(QStringLiteral("nextPin")), QVariant::fromValue<qint64>(4134));
        const auto cashier = StaffModel::fromFirestore(second.value().member.uid, *read(kStaff + second.value().member.uid));
        QVERIFY(cashier.ok());
        // The custom name "Cashier" is matched to a staff role, so the record becomes a cashier
        // and not the fallback.
        QCOMPARE(cashier->role, StaffRole::cashier);
        QVERIFY(cashier->verifyPin(QStringLiteral("4133")));
    }

    void refusedInvitations_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Blank counts as missing: texts of nothing but spaces are refused like empty ones.
        const QString needsBoth = QStringLiteral("A demo member requires a name and email.");
        QTest::newRow("blank name") << QStringLiteral("  ") << QStringLiteral("ravi@example.com")
                                    << int(DatabaseError::Kind::Argument) << needsBoth;
        QTest::newRow("blank e-mail") << QStringLiteral("Ravi") << QStringLiteral(" ")
                                      << int(DatabaseError::Kind::Argument) << needsBoth;
        // The blank before the address shows that it is trimmed before it is compared with those
        // in use.
        QTest::newRow("e-mail of a staff member") << QStringLiteral("Ravi") << QStringLiteral(" staff_0001@example.com")
                                                  << int(DatabaseError::Kind::State)
                                                  << QStringLiteral("A demo staff member already uses this email.");
    }

    void refusedInvitations()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(int, kind);
        QFETCH(QString, message);
        put(kStaff + QStringLiteral("staff_0001"), staffHolding(QStringLiteral("staff_0001"), QStringLiteral("legacy:4101")));
        const std::optional<DatabaseError> error = errorOf([&] { return m_links.inviteMember(std::nullopt, name, email); });
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(error->message(), message);
        // Just the seeded record is there, and no counter document: a refused invitation uses up
        // no PIN.
        QCOMPARE(awaitTask(demo().collection(QStringLiteral("users/demo_restaurant/staff")).get()).size(), 1);
        QVERIFY(!read(kCounter));
    }

    void updateMemberCarriesTheChangeToTheStaffRecord()
    {
        putPair(QStringLiteral("staff_0001"));
        // Moves the clock so that the time of the change differs from kNow, when the demo was
        // begun.
        m_clock.advanceMicroseconds(1000);
        awaitTask(m_links.updateMember(QStringLiteral("staff_0001"),
                                       {{QStringLiteral("role"), QStringLiteral("cashier")},
                                        {QStringLiteral("displayName"), QStringLiteral("Kiran R.")}}));

        const std::optional<QVariantMap> memberData = read(kMembers + QStringLiteral("staff_0001"));
        QCOMPARE(memberData->value(QStringLiteral("role")), QStringLiteral("cashier"));
        QCOMPARE(memberData->value(QStringLiteral("displayName")), QStringLiteral("Kiran R."));
        // The fields as given and nothing else: the custom name stays.
        QCOMPARE(memberData->value(QStringLiteral("customRoleName")), QStringLiteral("Waiter"));
        // Parsed again from the stored document, so the staff record is compared with what the
        // member now grants and not with what it granted before.
        const auto member = StoreMember::fromMap(QStringLiteral("staff_0001"), *memberData);
        QVERIFY(member.ok());

        const std::optional<QVariantMap> staffData = read(kStaff + QStringLiteral("staff_0001"));
        const auto staff = StaffModel::fromFirestore(QStringLiteral("staff_0001"), *staffData);
        QVERIFY(staff.ok());
        QCOMPARE(staff->name, QStringLiteral("Kiran R."));
        QCOMPARE(staff->email, QStringLiteral("kiran.rao@example.com"));
        QCOMPARE(staff->role, StaffRole::cashier);
        QVERIFY(staff->isActive);
        QCOMPARE(staff->permissions, member->effectivePermissions());
        QCOMPARE(staff->customPermissions, member->effectivePermissions());
        // The staff record changes from the rights of its role to a list of its own: the mode
        // becomes custom_only, the member's effective rights are written out and the revoked ones
        // are emptied.
        QCOMPARE(staffData->value(QStringLiteral("revokedPermissions")), QVariant(QVariantMap()));
        QCOMPARE(staffData->value(QStringLiteral("permissionMode")), QStringLiteral("custom_only"));
        QCOMPARE(staff->updatedAt, Timestamp::fromMicroseconds(kNow.microsecondsSinceEpoch() + 1000));
        // What the member update does not touch stays.
        QCOMPARE(staffData->value(QStringLiteral("pinHash")), QStringLiteral("$argon2id$stored"));

        // Just the status is given. The staff role still comes out as cashier, because it is
        // worked out from the stored member with the change applied, not from the given fields
        // alone.
        awaitTask(m_links.updateMember(QStringLiteral("staff_0001"), {{QStringLiteral("status"), QStringLiteral("disabled")}}));
        QCOMPARE(read(kStaff + QStringLiteral("staff_0001"))->value(QStringLiteral("isActive")), false);
        QCOMPARE(read(kStaff + QStringLiteral("staff_0001"))->value(QStringLiteral("role")), QStringLiteral("cashier"));
    }

    void ownerChangesThatKeepTheOwnerActive()
    {
        putOwner();
        awaitTask(m_links.updateMember(QStringLiteral("demo_restaurant"),
                                       {{QStringLiteral("displayName"), QStringLiteral("Priya")}}));
        QCOMPARE(read(kMembers + QStringLiteral("demo_restaurant"))->value(QStringLiteral("displayName")),
                 QStringLiteral("Priya"));
        // The owner's member is updated alone. No staff record is needed for it, and none is
        // created.
        QVERIFY(!read(kStaff + QStringLiteral("demo_restaurant")));
    }

    void refusedMemberUpdates_data()
    {
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("message");
        const QString keepOwner = QStringLiteral("The demo owner must remain active with the Owner role.");
        QTest::newRow("no such member") << QStringLiteral("staff_0009") << QVariantMap{{"role", "cashier"}}
                                        << QStringLiteral("Demo member does not exist.");
        // Refused because staffRole has no answer for an owner, so the staff record of the pair
        // could not follow the change.
        QTest::newRow("staff made owner") << QStringLiteral("staff_0001") << QVariantMap{{"role", "owner"}}
                                          << QStringLiteral("A linked demo staff member cannot become the owner.");
        // The staff record of staff_0002 is removed in the test itself, which leaves a member
        // whose other half is gone.
        QTest::newRow("staff record gone") << QStringLiteral("staff_0002") << QVariantMap{{"role", "cashier"}}
                                           << QStringLiteral("The linked demo staff record is missing.");
        // Changing the role and disabling are refused alike, while a new display name is accepted,
        // as the test before shows.
        QTest::newRow("owner's role changed") << QStringLiteral("demo_restaurant") << QVariantMap{{"role", "manager"}} << keepOwner;
        QTest::newRow("owner disabled") << QStringLiteral("demo_restaurant") << QVariantMap{{"status", "disabled"}} << keepOwner;
    }

    void refusedMemberUpdates()
    {
        QFETCH(QString, memberId);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, message);
        putOwner();
        putPair(QStringLiteral("staff_0001"));
        putPair(QStringLiteral("staff_0002"));
        awaitTask(demo().doc(kStaff + QStringLiteral("staff_0002")).remove());
        // Kept as optionals, so a record that is missing before must also be missing afterwards:
        // for staff_0009 the comparison shows that nothing was created.
        const std::optional<QVariantMap> memberBefore = read(kMembers + memberId);
        const std::optional<QVariantMap> staffBefore = read(kStaff + memberId);

        const std::optional<DatabaseError> error = errorOf([&] { return m_links.updateMember(memberId, fields); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::State);
        QCOMPARE(error->message(), message);
        // The error alone is not enough: a refusal must leave both documents as they were, with no
        // half-written pair.
        QCOMPARE(read(kMembers + memberId), memberBefore);
        QCOMPARE(read(kStaff + memberId), staffBefore);
    }

    void writeStaffRewritesTheMember()
    {
        putPair(QStringLiteral("staff_0001"));
        // Dereferenced at once, as putPair has just written the document.
        const QVariantMap memberBefore = *read(kMembers + QStringLiteral("staff_0001"));
        m_clock.advanceMicroseconds(2000);
        // As the staff service writes it: the change time is the server's.
        awaitTask(m_links.writeStaff(QStringLiteral("staff_0001"),
                                     {{QStringLiteral("role"), QStringLiteral("chef")},
                                      {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(demo())}}));

        const std::optional<QVariantMap> staffData = read(kStaff + QStringLiteral("staff_0001"));
        const auto staff = StaffModel::fromFirestore(QStringLiteral("staff_0001"), *staffData);
        QVERIFY(staff.ok());
        QCOMPARE(staff->role, StaffRole::chef);
        // The server time of the demo database comes from the fake clock, so it is exactly the
        // 2000 microseconds the test moved it.
        QCOMPARE(staff->updatedAt, Timestamp::fromMicroseconds(kNow.microsecondsSinceEpoch() + 2000));

        // The custom name "Waiter" no longer fits: the member takes the chef's label and rights.
        QVariantMap expected = DemoStaffLinkService::memberForStaff(
            *staff, StoreMember::fromMap(QStringLiteral("staff_0001"), memberBefore).take()).toFirestore();
        // The expected member is worked out from the new staff record and the member as it was
        // before, then completed with staffId, which the mapping does not supply.
        expected.insert(QStringLiteral("staffId"), QStringLiteral("staff_0001"));
        const std::optional<QVariantMap> memberData = read(kMembers + QStringLiteral("staff_0001"));
        QCOMPARE(memberData, expected);
        QCOMPARE(memberData->value(QStringLiteral("customRoleName")), QStringLiteral("Chef"));
        // A new name alone would not do: the rights have to change with the role as well.
        QVERIFY(memberData->value(QStringLiteral("permissions")) != memberBefore.value(QStringLiteral("permissions")));

        // Disabling the staff record disables the member, whose joining time stays as it was
        // through both writes.
        awaitTask(m_links.writeStaff(QStringLiteral("staff_0001"), {{QStringLiteral("isActive"), false}}));
        QCOMPARE(read(kMembers + QStringLiteral("staff_0001"))->value(QStringLiteral("status")), QStringLiteral("disabled"));
        QCOMPARE(read(kMembers + QStringLiteral("staff_0001"))->value(QStringLiteral("joinedAt")),
                 memberBefore.value(QStringLiteral("joinedAt")));
        // Only the given fields reach the staff record.
        QCOMPARE(read(kStaff + QStringLiteral("staff_0001"))->value(QStringLiteral("updatedAt")),
                 staffData->value(QStringLiteral("updatedAt")));
    }

    void writeStaffWithoutAMemberCreatesIt()
    {
        // Just the staff record is stored, so there is no member to update and the write has to
        // create one.
        StaffModel staff = staffWithRole(StaffRole::manager);
        put(kStaff + staff.id, staff.toFirestore());
        awaitTask(m_links.writeStaff(staff.id, {{QStringLiteral("name"), QStringLiteral("Kiran")}}));
        const std::optional<QVariantMap> member = read(kMembers + staff.id);
        QVERIFY(member);
        QCOMPARE(member->value(QStringLiteral("role")), QStringLiteral("manager"));
        // The member shows the new name, so it is built from the staff record after the change,
        // not from the one stored before.
        QCOMPARE(member->value(QStringLiteral("displayName")), QStringLiteral("Kiran"));
        QCOMPARE(member->value(QStringLiteral("staffId")), staff.id);
    }

    void writeStaffOfAMissingRecord()
    {
        const std::optional<DatabaseError> error = errorOf([&] {
            return m_links.writeStaff(QStringLiteral("staff_0009"), {{QStringLiteral("name"), QStringLiteral("Kiran")}});
        });
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Demo staff does not exist."));
        // Neither half appears: the given fields are not taken as the start of a new staff record,
        // and no member is made for it.
        QVERIFY(!read(kMembers + QStringLiteral("staff_0009")));
        QVERIFY(!read(kStaff + QStringLiteral("staff_0009")));
    }

    void deletePairRemovesBoth()
    {
        putOwner();
        putPair(QStringLiteral("staff_0001"));
        // The second pair is there to show that the deletion touches nothing but the pair it
        // names.
        putPair(QStringLiteral("staff_0002"));
        awaitTask(m_links.deletePair(QStringLiteral("staff_0001")));
        QVERIFY(!read(kStaff + QStringLiteral("staff_0001")));
        QVERIFY(!read(kMembers + QStringLiteral("staff_0001")));
        QVERIFY(read(kStaff + QStringLiteral("staff_0002")));
        QVERIFY(read(kMembers + QStringLiteral("staff_0002")));

        // The owner has no staff record, and the refusal comes as an error and not as a silent
        // skip. Its member has to be there afterwards.
        const std::optional<DatabaseError> error = errorOf([&] { return m_links.deletePair(QStringLiteral("demo_restaurant")); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::State);
        QCOMPARE(error->message(), QStringLiteral("The demo owner cannot be removed."));
        QVERIFY(read(kMembers + QStringLiteral("demo_restaurant")));
    }
};

// Runs the tests with a QCoreApplication: the event loop is needed for the awaited tasks, but no
// window system is.
QTEST_GUILESS_MAIN(TestDemoStaffLink)
#include "tst_demo_staff_link.moc"
