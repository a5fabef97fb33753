/*
 * Checks which of view, create, update and delete a user gets on a route as the sign-in, store
 * choice, member record, staff session and demo mode change. A test seeds documents, sets the
 * scope's keys through signIn and watches providers through route(). Answers arrive through the
 * event loop, so the first check after a change mostly waits with QTRY_ and the later ones compare
 * directly. Store, context and watch handles live in the test object; init builds a new store and
 * cleanup drops it, so records do not carry over between tests.
 */
#include "features/permissions/providers/current_store_owner_provider.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "permission_test_store.h"
#include "core/data/app_database.h"

#include <QTest>

namespace {

// Unresolved means there is no answer yet, while deniedAll is a settled refusal. Keeping them
// apart lets a test tell a load in progress from a real denial.
constexpr RoutePermissionState unresolved = RoutePermissionState::unresolved();
constexpr RoutePermissionState deniedAll = RoutePermissionState::deniedAll();
constexpr RoutePermissionState allowedAll = RoutePermissionState::allowedAll();

// The leading true is the resolved flag, so state(true, false, false, false) is a settled answer
// that allows view only.
RoutePermissionState state(bool view, bool create, bool update, bool remove)
{
    return {true, view, create, update, remove};
}

}  // namespace

// The permission providers in a test store of their own; the scope's store and user keys
// stand for the sign-in and the store choice.
class TestPermissionProviders : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // Borrowed from m_store, so it may be used only between init and cleanup.
    AppContext* m_context = nullptr;
    // Holds the watch handles until cleanup, so the references that route() gives out stay usable
    // for the whole test. The references are to the providers, not to list elements, so a growing
    // list does not disturb them.
    QList<ProviderHandle<RoutePermissionProvider>> m_routes;

    ProviderScope& scope() { return m_context->providers(); }

    RoutePermissionProvider& route(const QString& route)
    {
        m_routes.append(scope().watch<RoutePermissionProvider>(route));
        return *m_routes.last();
    }

    void seed(const QString& path, const QVariantMap& data) { m_store->seed(path, data); }
    void remove(const QString& path) { m_store->remove(path); }

    // The keys take the store first and the user second, the reverse of the parameters here.
    // Passing the current demo generation back leaves demo mode as it was.
    void signIn(const QString& uid, const QString& storeId) { scope().setKeys({storeId, uid, scope().demoGeneration()}); }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_context = &m_store->context();
    }

    void cleanup()
    {
        // The handles point into the scope of the store's context, so they go before the store is
        // destroyed.
        m_routes.clear();
        m_store.reset();
    }

    void noUserOrStoreIsUnresolved()
    {
        RoutePermissionProvider& billing = route("/billing");
        QCOMPARE(billing.value(), unresolved);
        // Each key is left empty in turn, because one without the other must not produce an
        // answer, not even a denial.
        signIn("member1", QString());
        QCOMPARE(billing.value(), unresolved);
        signIn(QString(), "store1");
        QCOMPARE(billing.value(), unresolved);
    }

    // In the first row the user id equals the store id. In the second they differ, so ownership
    // has to come from the store document.
    void ownersGetEverythingWithoutMemberRecord_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("storeId");
        QTest::newRow("own store") << "owner1" << "owner1";
        QTest::newRow("store document owner") << "owner1" << "store1";
    }

    void ownersGetEverythingWithoutMemberRecord()
    {
        QFETCH(QString, uid);
        QFETCH(QString, storeId);
        signIn(uid, storeId);
        auto member = scope().watch<CurrentMemberProvider>();
        RoutePermissionProvider& settings = route("/settings/theme");
        QTRY_COMPARE(settings.value(), allowedAll);
        QCOMPARE(route("/khata").value(), allowedAll);
        // A value that is present but empty means the lookup finished and found no member, so the
        // rights above did not come from a member record.
        QVERIFY(member->hasValue());
        QVERIFY(!member->value());
    }

    // A member record of a store off the user's store list, or behind a list that cannot be
    // read, counts for nothing: no member, said on the console, not a load that never ends.
    void aStoreOffTheListHoldsNoMember()
    {
        // Written straight to the cloud engine instead of through seed(). The next test seeds the
        // same record and expects a store list entry to be there to remove; this one needs the
        // entry to be absent.
        awaitTask(Database(m_store->cloudEngine()).doc("users/store1/members/member1")
                      .set(memberRecord(StoreRole::manager).toFirestore()));
        // Has to be registered before the provider runs. Qt Test also fails the test if the
        // message does not come, so this line checks the log as well as silencing it.
        QTest::ignoreMessage(QtDebugMsg, "⚠️ currentMemberProvider: skipping member query for inaccessible store store1");
        signIn("member1", "store1");
        auto member = scope().watch<CurrentMemberProvider>();
        QTRY_VERIFY(member->hasValue() && !member->isLoading());
        QVERIFY(!member->value());
        QTRY_COMPARE(route("/billing").value(), deniedAll);
    }

    void aMemberTakenOffTheListLosesTheRecord()
    {
        seed("users/store1/members/member1", memberRecord(StoreRole::manager).toFirestore());
        signIn("member1", "store1");
        auto member = scope().watch<CurrentMemberProvider>();
        // The record must be seen first, otherwise the empty value at the end could be the state
        // before loading.
        QTRY_VERIFY(member->hasValue() && member->value().has_value());
        QTest::ignoreMessage(QtDebugMsg, "⚠️ currentMemberProvider: skipping member query for inaccessible store store1");
        awaitTask(Database(m_store->cloudEngine()).doc("user_hotels/member1/hotels/store1").remove());
        QTRY_VERIFY(member->hasValue() && !member->value());
    }

    // The store list is the user's to write; only the store document names the owner.
    void storeListEntryDoesNotMakeOwner()
    {
        seed("user_hotels/member1/hotels/store1", {{"role", "owner"}, {"status", "active"}});
        signIn("member1", "store1");
        RoutePermissionProvider& billing = route("/billing");
        // Waits for whatever settles first and then compares once. Waiting for deniedAll directly
        // would hide a short-lived grant.
        QTRY_VERIFY(billing.value().resolved);
        QCOMPARE(billing.value(), deniedAll);
    }

    // Takes one record through cashier, manager, disabled, manager again and removed, with the
    // same providers watched throughout, so each change must reach them without a new sign-in.
    void memberStatesFollowTheLiveRecord()
    {
        seed("users/store1/members/member1", memberRecord(StoreRole::cashier).toFirestore());
        signIn("member1", "store1");
        RoutePermissionProvider& billing = route("/billing");
        RoutePermissionProvider& tables = route("/tables");
        RoutePermissionProvider& orders = route("/orders/o1");
        RoutePermissionProvider& cleanliness = route("/cleanliness");
        RoutePermissionProvider& settings = route("/settings/general");
        QCOMPARE(billing.value(), unresolved);   // before the first snapshot
        QTRY_COMPARE(billing.value(), state(true, true, true, true));
        QCOMPARE(tables.value(), state(true, false, false, false));
        QCOMPARE(orders.value(), tables.value());   // the panel route, no derived order actions
        QCOMPARE(cleanliness.value(), deniedAll);
        QCOMPARE(settings.value(), deniedAll);

        seed("users/store1/members/member1", memberRecord(StoreRole::manager).toFirestore());
        QTRY_COMPARE(tables.value(), allowedAll);
        QCOMPARE(cleanliness.value(), state(true, true, false, false));
        QCOMPARE(settings.value(), deniedAll);

        // The role is still manager; the disabled status alone takes the rights away.
        seed("users/store1/members/member1", memberRecord(StoreRole::manager, MemberStatus::disabled).toFirestore());
        QTRY_COMPARE(tables.value(), deniedAll);

        // Rights are restored before the removal, so the denial that follows can only come from
        // the missing record.
        seed("users/store1/members/member1", memberRecord(StoreRole::manager).toFirestore());
        QTRY_COMPARE(tables.value(), allowedAll);
        remove("users/store1/members/member1");
        QTRY_COMPARE(tables.value(), deniedAll);
        QCOMPARE(billing.value(), deniedAll);
    }

    void revokedUpdateKeepsView()
    {
        StoreMember member = memberRecord(StoreRole::cashier);
        member.permissionMode = PermissionMode::rolePlusCustom;
        // Revoking takes away the single action named: the cashier's view, create and delete on
        // /khata remain, giving true, true, false, true.
        member.revokedPermissions = PermissionMap{{"/khata", {"update"}}};
        seed("users/store1/members/member1", member.toFirestore());
        signIn("member1", "store1");
        RoutePermissionProvider& khata = route("/khata");
        QTRY_COMPARE(khata.value(), state(true, true, false, true));
    }

    void unreadableMemberRecordIsLoggedAndDropped()
    {
        seed("users/store1/members/member1", {{"email", qint64(7)}});
        signIn("member1", "store1");
        RoutePermissionProvider& billing = route("/billing");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^⚠️ currentMemberProvider error: Type error"));
        // The expected value equals the starting one, so a QTRY_ check would pass before the bad
        // record was even read. Settling the events first makes the comparison mean something.
        settleEvents(Database(m_context->database().database()));
        QCOMPARE(billing.value(), unresolved);

        seed("users/store1/members/member1", memberRecord(StoreRole::cashier).toFirestore());
        QTRY_COMPARE(billing.value(), allowedAll);
        // An ignored message is used up by one occurrence, so the second bad record needs its own
        // entry.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^⚠️ currentMemberProvider error: Type error"));
        seed("users/store1/members/member1", {{"email", qint64(7)}});
        settleEvents(Database(m_context->database().database()));
        QCOMPARE(billing.value(), allowedAll);   // the last value stays
    }

    void demoAllowsEverythingWithoutMember()
    {
        signIn("member1", "store1");
        auto member = scope().watch<CurrentMemberProvider>();
        RoutePermissionProvider& settings = route("/settings/theme");
        QTRY_COMPARE(settings.value(), deniedAll);
        // The database enters demo mode before the generation key moves on, so providers that
        // react to the new key already find the demo state.
        m_context->database().beginDemo();
        scope().advanceDemoGeneration();
        QTRY_COMPARE(settings.value(), allowedAll);
        QTRY_VERIFY(member->hasValue() && !member->isLoading());
        QVERIFY(!member->value());
    }

    // The same user and store get full rights in the owner test above. With a waiter session open,
    // the staff record's narrower rights apply instead.
    void staffSessionDecidesOverTheOwner()
    {
        seed("users/owner1/staff/s1", staffRecord(StaffRole::waiter).toFirestore());
        m_store->openStaffSession(staffRecord(StaffRole::waiter), "owner1");
        signIn("owner1", "owner1");
        RoutePermissionProvider& products = route("/products");
        RoutePermissionProvider& tables = route("/tables");
        RoutePermissionProvider& settings = route("/settings/hardware");
        QTRY_VERIFY(products.value().resolved);
        QCOMPARE(products.value(), deniedAll);
        QCOMPARE(tables.value(), state(true, false, true, false));
        QCOMPARE(settings.value(), deniedAll);

        // The live record decides: a new role at once, then no rights once inactive or gone.
        seed("users/owner1/staff/s1", staffRecord(StaffRole::manager).toFirestore());
        QTRY_COMPARE(products.value(), allowedAll);
        seed("users/owner1/staff/s1", staffRecord(StaffRole::manager, false).toFirestore());
        QTRY_COMPARE(products.value(), deniedAll);
        seed("users/owner1/staff/s1", staffRecord(StaffRole::manager).toFirestore());
        QTRY_COMPARE(products.value(), allowedAll);
        remove("users/owner1/staff/s1");
        QTRY_COMPARE(products.value(), deniedAll);
    }

    // The session belongs to the store "other" while the chosen store is owner1, so it yields no
    // staff member and the owner's rights stand.
    void staffSessionOfAnotherStoreIsIgnored()
    {
        seed("users/other/staff/s1", staffRecord(StaffRole::waiter).toFirestore());
        m_store->openStaffSession(staffRecord(StaffRole::waiter), "other");
        signIn("owner1", "owner1");
        auto staff = scope().watch<LoggedInStaffProvider>();
        RoutePermissionProvider& products = route("/products");
        QTRY_COMPARE(products.value(), allowedAll);
        QVERIFY(!staff->value());
    }

    void inactiveSessionIsRemovedFromTheDevice()
    {
        m_store->openStaffSession(staffRecord(StaffRole::waiter, false), "owner1");
        signIn("owner1", "owner1");
        RoutePermissionProvider& products = route("/products");
        QTRY_COMPARE(products.value(), allowedAll);
        // Removal from the device is waited for separately, as it need not be done when the
        // permissions settle.
        QTRY_VERIFY(!m_store->device().stored().contains(StaffSession::key));
    }

    // The member record gives owner2 no billing rights. Once the store document names that user as
    // owner, the watched route opens up without a new sign-in.
    void ownerDocumentChangeTakesEffect()
    {
        seed("users/store1/members/owner2", memberRecord(StoreRole::staff).toFirestore());
        signIn("owner2", "store1");
        RoutePermissionProvider& billing = route("/billing");
        QTRY_COMPARE(billing.value(), deniedAll);
        seed("users/store1", {{"shopName", "Spice Route"}, {"ownerUid", "owner2"}});
        QTRY_COMPARE(billing.value(), allowedAll);
    }
};

QTEST_GUILESS_MAIN(TestPermissionProviders)
#include "tst_permission_providers.moc"
