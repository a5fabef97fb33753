/*
 * Checks the staff feature's rules by calling them directly on records built in memory and
 * comparing the results, with no page or database opened. Table-driven tests come in pairs: a slot
 * ending in "_data" fills the rows, and its partner fetches them by column name and runs once per
 * row. Enums travel through the tables as int and are cast back before the call. The small
 * builders give each record fixed dates, and one shared team of three serves the filter, member,
 * candidate and profile tests, so changing it shifts expected values in all of them.
 */
#include "features/staff/models/profile_view.h"
#include "features/staff/models/shift_plan.h"
#include "features/staff/models/staff_cards.h"
#include "features/staff/providers/staff_list_providers.h"
#include "core/data/db/database_error.h"
#include "features/permissions/services/module_permission_denied.h"

#include <QTest>

namespace {

StaffModel staffNamed(const QString& id, const QString& name, StaffRole role, const QString& phone = {},
                      bool active = true)
{
    StaffModel staff;
    staff.id = id;
    staff.name = name;
    staff.role = role;
    // An empty phone is left unset instead of being stored as an empty string, which is what lets
    // the profile test expect no "Phone" row.
    if (!phone.isEmpty())
        staff.phone = phone;
    staff.isActive = active;
    // Day 5 and month 3 differ, so the profile test can tell a day-first date, "5/3/2025", from a
    // month-first one.
    staff.createdAt = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    return staff;
}

// The e-mail is derived from the uid, so a member built here has one and the profile's "Email" row
// can be expected.
StoreMember memberNamed(const QString& uid, const QString& name, StoreRole role, MemberStatus status = MemberStatus::active)
{
    StoreMember member;
    member.uid = uid;
    member.displayName = name;
    member.email = uid + "@shop.in";
    member.role = role;
    member.status = status;
    member.joinedAt = Timestamp::fromDateTime(QDateTime(QDate(2025, 1, 9), QTime(8, 0)));
    return member;
}

// Keeps the order of the list, so comparing the ids checks the sorting as well as the selection.
QStringList idsOf(const QList<StaffModel>& staff)
{
    QStringList ids;
    for (const StaffModel& s : staff)
        ids << s.id;
    return ids;
}

// Only the labels are compared, in order; the values are checked separately where they matter.
QStringList labelsOf(const QList<ProfileRow>& rows)
{
    QStringList labels;
    for (const ProfileRow& row : rows)
        labels << row.label;
    return labels;
}

// Two waiters around a chef let the role filter skip a middle entry. Only s1 has a phone, and s3's
// name is in capitals for the case-insensitive search.
const QList<StaffModel> team{staffNamed("s1", "Ravi Kumar", StaffRole::waiter, "98450 12345"),
                             staffNamed("s2", "Meena", StaffRole::chef), staffNamed("s3", "ARJUN", StaffRole::waiter)};

}  // namespace

// The staff list's narrowing and members, the shift plan's rules and the profile's choice.
class TestStaffRules : public QObject
{
    Q_OBJECT

private slots:
    void filteredStaff_data()
    {
        QTest::addColumn<int>("role");   // -1: all
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // An empty query with no role keeps everyone, in the given order.
        QTest::newRow("All") << -1 << "" << QStringList{"s1", "s2", "s3"};
        QTest::newRow("a role") << int(StaffRole::waiter) << "" << QStringList{"s1", "s3"};
        QTest::newRow("lower-case search finds upper case") << -1 << "arj" << QStringList{"s3"};
        // Both sides are lower-cased: "MEE" becomes "mee", which is found in "meena".
        QTest::newRow("upper-case search lower-cased") << -1 << "MEE" << QStringList{"s2"};
        // The phone is searched as plain text: "98450 1" is part of "98450 12345", space included,
        // while "984501" in the next row is not.
        QTest::newRow("the phone as stored") << -1 << "98450 1" << QStringList{"s1"};
        QTest::newRow("the phone's digits only do not match") << -1 << "984501" << QStringList{};
        // The leading space stays in the query, and no name or phone of the team contains "
        // meena".
        QTest::newRow("not trimmed") << -1 << " meena" << QStringList{};
        // Both conditions must hold: the chef filter leaves s2, the text matches only s1, so
        // nothing remains.
        QTest::newRow("role and search") << int(StaffRole::chef) << "ravi" << QStringList{};
    }
    void filteredStaff()
    {
        QFETCH(int, role);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        // A negative role stands for no role filter; any other number is cast to the enum.
        const std::optional<StaffRole> chosen = role < 0 ? std::nullopt : std::optional<StaffRole>(StaffRole(role));
        QCOMPARE(idsOf(FilteredStaffProvider::filtered(team, chosen, query)), ids);
    }

    // Members: never the owner; in a demo none linked to a staff record; the search and role
    // filter do not touch them.
    void shownMembers()
    {
        // The three cover the cases: an owner, a member whose uid is also a staff id, and an
        // invited one with no staff record.
        const QList<StoreMember> members{memberNamed("owner1", "Anjali", StoreRole::owner),
                                         memberNamed("s2", "Meena", StoreRole::staff),
                                         memberNamed("m9", "Kiran", StoreRole::manager, MemberStatus::invited)};
        QStringList shown;
        for (const StoreMember& m : StaffCards::shownMembers(members, team, false))
            shown << m.uid;
        // Outside a demo only the owner is dropped; s2 stays although the team has a staff record
        // with that id.
        QCOMPARE(shown, (QStringList{"s2", "m9"}));
        shown.clear();
        for (const StoreMember& m : StaffCards::shownMembers(members, team, true))
            shown << m.uid;
        // In a demo s2 goes too, because its staff card already stands for it, and m9 alone is
        // left.
        QCOMPARE(shown, (QStringList{"m9"}));
        // The invited member: an open invitation counts as pending, which is kept apart from
        // disabled.
        const MemberCardRow card = StaffCards::memberCard(members.at(2));
        QVERIFY(card.pending && !card.disabled);
        QCOMPARE(card.roleColor, QString("#2196F3"));
    }

    // A card's second line, with the seed's published PIN only during a demo.
    void staffCardLine()
    {
        StaffModel seeded = staffNamed("staff_0003", "Deepa", StaffRole::waiter);
        // The same record without the demo flag must not show its PIN.
        QCOMPARE(StaffCards::staffCard(seeded, false).detail, QString("Waiter"));
        QCOMPARE(StaffCards::staffCard(seeded, true).detail, QString("Waiter  ·  PIN 4103"));
        seeded.email = "deepa@shop.in";
        // The parts come in a fixed order, role, e-mail, PIN, and a missing one takes its
        // separator with it, as the line above shows.
        QCOMPARE(StaffCards::staffCard(seeded, true).detail, QString("Waiter  ·  deepa@shop.in  ·  PIN 4103"));
        // Being in a demo is not enough: an id without a published PIN gets the role alone. An
        // empty name gives "?" as the initial, so the first letter is not read from an empty
        // string.
        QCOMPARE(StaffCards::staffCard(staffNamed("demo_new_staff_1", "", StaffRole::chef), true).detail, QString("Chef"));
        QCOMPARE(StaffCards::staffCard(staffNamed("demo_new_staff_1", "", StaffRole::chef), true).initial, QString("?"));
        // An id outside the published ones yields no PIN at all.
        QVERIFY(!StaffCards::demoPin("staff_0031"));
    }

    void shiftSpan_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<int>("endDay");
        QTest::addColumn<qint64>("hours");
        QTest::newRow("morning defaults") << int(ShiftType::morning) << QTime(6, 0) << QTime(14, 0) << 10 << 8LL;
        // Midnight as an end is 00:00, which is earlier than 16:00 on the clock, so the end moves
        // to day 11: 24 - 16 = 8 hours.
        QTest::newRow("evening ends at 00:00 the next day") << int(ShiftType::evening) << QTime(16, 0) << QTime(0, 0) << 11 << 8LL;
        // Two hours up to midnight and six after it make the 8.
        QTest::newRow("night 22 to 06") << int(ShiftType::night) << QTime(22, 0) << QTime(6, 0) << 11 << 8LL;
        QTest::newRow("custom defaults") << int(ShiftType::custom) << QTime(9, 0) << QTime(17, 0) << 10 << 8LL;
    }
    void shiftSpan()
    {
        QFETCH(int, type);
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(int, endDay);
        QFETCH(qint64, hours);
        // The default times are fed straight into span(), so a row checks both the defaults and
        // the day on which the shift ends.
        const auto [from, to] = ShiftPlan::defaultTimes(ShiftType(type));
        QCOMPARE(from, start);
        QCOMPARE(to, end);
        const auto [begins, ends] = ShiftPlan::span(QDate(2026, 3, 10), from, to);
        QCOMPARE(ends.toDateTime().date(), QDate(2026, 3, endDay));
        // Measured between the two full timestamps, so a wrong end day would show here as well: 8
        // hours are 28800 seconds.
        QCOMPARE(begins.toDateTime().secsTo(ends.toDateTime()), hours * 3600);
    }

    void equalTimesMakeADay()
    {
        // An end that is not later than the start belongs to the next day, and equal times fall
        // under that rule: 9:30 to 9:30 is 86400 seconds, not zero.
        const auto [begins, ends] = ShiftPlan::span(QDate(2026, 3, 10), QTime(9, 30), QTime(9, 30));
        QCOMPARE(begins.toDateTime().secsTo(ends.toDateTime()), 24 * 3600);
        const ShiftModel shift = ShiftPlan::newShift("shift_1", {"s2", "Meena", StaffRole::chef}, ShiftType::night,
                                                     QDate(2026, 3, 10), QTime(22, 0), QTime(6, 0), begins);
        // The shift's date is midnight of the day it starts, even when it runs past midnight:
        // 22:00 to 06:00 from 10 March keeps the 10th as its date and ends on the 11th.
        QCOMPARE(shift.date.toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        QCOMPARE(shift.endTime.toDateTime(), QDateTime(QDate(2026, 3, 11), QTime(6, 0)));
        QCOMPARE(shift.role, StaffRole::chef);
        // A new shift starts without notes or any swap, and its role is the assignee's.
        QVERIFY(!shift.notes && !shift.swapWithStaffId && !shift.isSwapRequested);
    }

    // Only manager and cashier have a staff role of the same name here; the other store roles, the
    // owner's included, become waiter.
    void memberRoles_data()
    {
        QTest::addColumn<int>("storeRole");
        QTest::addColumn<int>("staffRole");
        QTest::newRow("owner") << int(StoreRole::owner) << int(StaffRole::waiter);
        QTest::newRow("manager") << int(StoreRole::manager) << int(StaffRole::manager);
        QTest::newRow("accountant") << int(StoreRole::accountant) << int(StaffRole::waiter);
        QTest::newRow("cashier") << int(StoreRole::cashier) << int(StaffRole::cashier);
        QTest::newRow("staff") << int(StoreRole::staff) << int(StaffRole::waiter);
        QTest::newRow("custom") << int(StoreRole::custom) << int(StaffRole::waiter);
    }
    void memberRoles()
    {
        QFETCH(int, storeRole);
        QFETCH(int, staffRole);
        QCOMPARE(ShiftPlan::staffRoleForMember(StoreRole(storeRole)), StaffRole(staffRole));
    }

    // Members first, then staff; the person of the page preselected, else the first.
    void candidates_data()
    {
        QTest::addColumn<bool>("withMembers");
        QTest::addColumn<QString>("personId");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no person: the first member") << true << "" << "m1";
        QTest::newRow("a staff record named") << true << "s2" << "s2";
        // An id that matches no candidate is treated like an empty one and falls back to the first
        // entry.
        QTest::newRow("an unknown person: the first") << true << "nobody" << "m1";
        QTest::newRow("no members: the first staff record") << false << "" << "s1";
    }
    void candidates()
    {
        QFETCH(bool, withMembers);
        QFETCH(QString, personId);
        QFETCH(QString, chosen);
        const QList<StoreMember> members =
            withMembers ? QList<StoreMember>{memberNamed("m1", "Anita", StoreRole::accountant)} : QList<StoreMember>{};
        // With the member the list is m1, s1, s2, s3, so asking for s2 gives index 2; without it
        // s1 comes first.
        const QList<ShiftAssignee> all = ShiftPlan::candidates(members, team);
        QCOMPARE(all.size(), team.size() + members.size());
        QCOMPARE(all.first().id, withMembers ? QString("m1") : QString("s1"));
        QCOMPARE(all.at(ShiftPlan::preselected(all, personId)).id, chosen);
        // An empty list has no first entry to fall back to, so the answer is -1 and a caller must
        // test for it before indexing.
        QCOMPARE(ShiftPlan::preselected({}, personId), -1);
    }

    void creationRefusals()
    {
        // Only the beginning of the denial is compared; the rest of the sentence is left open.
        const QString denial = QStringLiteral("You do not have permission to create ");
        // A module denial already carries a text meant for the user, which is passed on unchanged.
        QCOMPARE(*ShiftPlan::creationRefusal(std::make_exception_ptr(ModulePermissionDenied("No active store selected."))),
                 QString("No active store selected."));
        QVERIFY(ShiftPlan::creationRefusal(std::make_exception_ptr(
                    DatabaseError(DatabaseError::Kind::PermissionDenied, "denied")))->startsWith(denial));
        // The kind says Internal, but the message speaks of insufficient permissions, and that is
        // enough to count as a denial.
        QVERIFY(ShiftPlan::creationRefusal(std::make_exception_ptr(
                    DatabaseError(DatabaseError::Kind::Internal, "Missing or insufficient permissions.")))->startsWith(denial));
        // A database failure that is not about rights gets the general text, without the error's
        // own "down".
        QCOMPARE(*ShiftPlan::creationRefusal(std::make_exception_ptr(DatabaseError(DatabaseError::Kind::Unavailable, "down"))),
                 QString("Unable to create shift. Please try again."));
        // An exception of another type yields no text, so a caller must check the result before
        // using it.
        QVERIFY(!ShiftPlan::creationRefusal(std::make_exception_ptr(std::runtime_error("other"))));
    }

    // Whose profile the page shows, its rows and where its back button leads.
    void profiles_data()
    {
        QTest::addColumn<bool>("pinStaff");
        QTest::addColumn<bool>("member");
        QTest::addColumn<bool>("ownerEntry");
        QTest::addColumn<bool>("ownerCheck");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("back");
        // All four rows appear because the team's first entry has a phone; without one "Phone" is
        // left out.
        const QStringList staffRows{"Staff Role", "Phone", "Joined On", "Staff ID"};
        // Everything is set at once, which fixes the order of choice: PIN staff win over the
        // member and the owner, and the back target follows the staff page despite the owner's
        // entry.
        QTest::newRow("PIN staff on the owner's device")
            << true << true << true << true << int(ProfileView::Kind::staff) << staffRows << "/my-attendance";
        QTest::newRow("member") << false << true << false << false << int(ProfileView::Kind::member)
                                << QStringList{"Staff Role", "Email", "Member Since"} << "/my-attendance";
        // Either owner sign gives the owner's profile, but only the list entry leads back to
        // "/attendance"; the check alone, in the next row, leads to "/my-attendance".
        QTest::newRow("owner by list entry") << false << false << true << false << int(ProfileView::Kind::owner)
                                             << QStringList{"Account Role", "Email", "Joined On"} << "/attendance";
        QTest::newRow("owner by the owner check only") << false << false << false << true << int(ProfileView::Kind::owner)
                                                       << QStringList{"Account Role", "Email", "Joined On"} << "/my-attendance";
        // With nobody to show the rows are empty, yet the back button still has a target.
        QTest::newRow("neither") << false << false << false << false << int(ProfileView::Kind::none) << QStringList{}
                                 << "/my-attendance";
    }
    void profiles()
    {
        QFETCH(bool, pinStaff);
        QFETCH(bool, member);
        QFETCH(bool, ownerEntry);
        QFETCH(bool, ownerCheck);
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        QFETCH(QString, back);
        UserModel profile;
        profile.ownerName = "Anjali";
        profile.email = QString("anjali@shop.in");
        profile.createdAt = Timestamp::fromDateTime(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
        const ProfileView view = ProfileView::choose(
            pinStaff ? std::optional<StaffModel>(team.first()) : std::nullopt,
            member ? std::optional<StoreMember>(memberNamed("m1", "Kiran", StoreRole::cashier)) : std::nullopt, profile,
            std::nullopt, ownerEntry, ownerCheck);
        QCOMPARE(int(view.kind), kind);
        QCOMPARE(labelsOf(view.rows), rows);
        QCOMPARE(view.backTarget, back);
        // Row 2 is "Joined On", read only for staff because other kinds have fewer rows or other
        // labels there.
        if (view.kind == ProfileView::Kind::staff) {
            QCOMPARE(view.rows.at(2).value, QString("5/3/2025"));
            QCOMPARE(view.status, QString("Active"));
        }
        if (view.kind == ProfileView::Kind::owner)
            QCOMPARE(view.pill, QString("Admin"));
    }

    void ownerName_data()
    {
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        // The name is taken from the first source that has one: profile, display name, e-mail,
        // then "Admin". The initial is its first character in upper case, so "anjali" gives "A".
        QTest::newRow("the profile's") << "anjali" << "A. R." << "a@shop.in" << "anjali" << "A";
        // The display name is not trimmed, so its leading space becomes the initial.
        QTest::newRow("the display name, as stored") << "" << " Ravi " << "a@shop.in" << " Ravi " << " ";
        // Spaces alone count as no name, although a name with spaces around it is kept as it is.
        QTest::newRow("blank display name: the e-mail") << "" << "   " << "z@shop.in" << "z@shop.in" << "Z";
        QTest::newRow("neither: Admin") << "" << "" << "" << "Admin" << "A";
    }
    void ownerName()
    {
        QFETCH(QString, profileName);
        QFETCH(QString, displayName);
        QFETCH(QString, email);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        UserModel profile;
        profile.ownerName = profileName;
        IdentityUser identity;
        identity.displayName = displayName;
        identity.email = email;
        // The owner entry is set and staff and member are absent, so the owner's branch, where
        // these names are resolved, is the one taken.
        const ProfileView view = ProfileView::choose(std::nullopt, std::nullopt, profile, identity, true, false);
        QCOMPARE(view.name, name);
        QCOMPARE(view.initial, initial);
    }

    void staffWithoutContactShowsThreeRows()
    {
        // This record, s2, has neither phone nor e-mail; rows without a value are left out and the
        // others keep their order.
        const ProfileView view = ProfileView::choose(team.at(1), std::nullopt, std::nullopt, std::nullopt, false, false);
        QCOMPARE(labelsOf(view.rows), (QStringList{"Staff Role", "Joined On", "Staff ID"}));
    }

    void memberPills_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        // Invited and disabled share a colour and differ only in text, so the text has to be
        // checked too.
        QTest::newRow("active") << int(MemberStatus::active) << "Active" << "#4CAF50";
        QTest::newRow("invited") << int(MemberStatus::invited) << "Invited" << "#FF9800";
        QTest::newRow("disabled") << int(MemberStatus::disabled) << "Disabled" << "#FF9800";
    }
    void memberPills()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        const ProfileView view = ProfileView::choose(
            std::nullopt, memberNamed("m1", "Kiran", StoreRole::custom, MemberStatus(status)), std::nullopt, std::nullopt,
            false, false);
        QCOMPARE(view.status, text);
        QCOMPARE(view.statusColor, colour);
    }
};

// The rules need no window, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestStaffRules)
#include "tst_staff_rules.moc"
