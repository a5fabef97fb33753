/*
 * Checks the decisions of ModuleMutationGuard against seeded documents: who may change a module,
 * what text a refusal carries and when no read may happen. A typical test seeds records, picks a
 * user and store, and calls refusal(), which turns a denial into text and lets other errors out.
 * Together the cases fix an order: empty requirements fail first, demo mode passes next, then the
 * store and the user are checked, and after that the staff session, ownership and member record
 * count. init() builds a new store for each test, so nothing seeded in one reaches the next.
 */
#include "core/data/db/database_error.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "permission_test_store.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QTest>

namespace {
using A = PermissionAction;
}

// The guard in a test store of its own; the signed-in user and the chosen store are set per
// test.
class TestModuleMutationGuard : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // Points at the context handed out by m_store. init() sets the two together, because each test
    // replaces the store.
    AppContext* m_context = nullptr;

    // The refusal text, or an empty text when the guard let the call pass.
    QString refusal(const QList<ModuleActionRequirement>& requirements)
    {
        // Only a permission denial is caught. A DatabaseError leaves this helper and fails the
        // test, so an empty result really means the guard passed and not that a read broke.
        try {
            awaitTask(m_context->services().get<const ModuleMutationGuard>().requireAnyAction(requirements));
        } catch (const ModulePermissionDenied& denied) {
            return denied.message();
        }
        return {};
    }

    // The single-route form goes through requireAction(), whose text names the action ("update
    // Settings"), while the list form goes through requireAnyAction().
    QString refusal(const QString& route, PermissionAction action)
    {
        try {
            awaitTask(m_context->services().get<const ModuleMutationGuard>().requireAction(route, action));
        } catch (const ModulePermissionDenied& denied) {
            return denied.message();
        }
        return {};
    }

    void seed(const QString& path, const QVariantMap& data) { m_store->seed(path, data); }

    // Sets both halves of the caller's identity. Giving the same text for both, as in
    // signIn("owner1", "owner1"), makes the user the owner of the chosen store.
    void signIn(const QString& uid, const QString& chosenStore)
    {
        m_store->user.uid = uid;
        m_context->activeStore().setChosenStoreId(chosenStore);
    }

private slots:
    // Qt Test runs this before each test function and before each data row, so rows of one table
    // do not share documents either. Tests start as member1 in store1, with no member record until
    // they seed one.
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_context = &m_store->context();
        signIn("member1", "store1");
    }

    void cleanup() { m_store.reset(); }

    // An empty list is a mistake of the caller and not a matter of rights, so the refusal must
    // come before the demo shortcut. The second call shows the same text once demo mode has ended.
    void emptyRequirementsFailEvenInDemo()
    {
        m_context->database().beginDemo();
        QCOMPARE(refusal(QList<ModuleActionRequirement>{}), QString("No permission requirement provided."));
        m_context->database().endDemo();
        QCOMPARE(refusal(QList<ModuleActionRequirement>{}), QString("No permission requirement provided."));
    }

    void demoPassesWithoutReads()
    {
        // With no user, no store and a closed database, a pass shows that demo mode is decided
        // before all of those checks. Deleting under "/cleanliness" passes too, though outside
        // demo mode even an owner is refused it.
        m_store->user.uid.reset();
        m_context->activeStore().setChosenStoreId(std::nullopt);
        awaitTask(m_store->cloud().close());   // any read would fail now
        m_context->database().beginDemo();
        QCOMPARE(refusal("/cleanliness", A::delete_), QString());
        QCOMPARE(refusal("/settings/theme", A::update), QString());
        QCOMPARE(refusal({{"/orders", A::update}, {"/kitchen", A::update}}), QString());
    }

    // Walks through the checks one at a time. With both missing, the store text wins; once a store
    // is set, the user text appears. An empty id must count as missing just like an unset one, for
    // the store and for the user.
    void storeIsCheckedBeforeUser()
    {
        m_store->user.uid.reset();
        m_context->activeStore().setChosenStoreId(std::nullopt);
        QCOMPARE(refusal("/billing", A::create), QString("No active store selected."));
        m_context->activeStore().setChosenStoreId(QString());
        QCOMPARE(refusal("/billing", A::create), QString("No active store selected."));
        m_context->activeStore().setChosenStoreId(QStringLiteral("store1"));
        QCOMPARE(refusal("/billing", A::create), QString("You must be signed in."));
        m_store->user.uid = QString();
        QCOMPARE(refusal("/billing", A::create), QString("You must be signed in."));
    }

    void ownStoreOwnerNeedsNoReads()
    {
        // User id and store id are equal, which alone settles ownership. The database is closed
        // next, so a lookup added ahead of this comparison would raise an error here.
        signIn("owner1", "owner1");
        awaitTask(m_store->cloud().close());
        QCOMPARE(refusal("/products", A::delete_), QString());
        QCOMPARE(refusal("/settings/theme", A::update), QString());
        // Being the owner does not lift the ban on changing cleanliness checks, and this refusal
        // too is reached without a read.
        QCOMPARE(refusal("/cleanliness", A::update),
                 QString("You do not have permission to update Cleanliness Checks."));
    }

    void ownerOfAnotherStoreByOwnerUid()
    {
        // The ids differ now, so ownership has to come from the ownerUid in the store's document.
        // Nothing is seeded here: the test relies on the fixture already naming owner1 for store1.
        signIn("owner1", "store1");
        QCOMPARE(refusal("/settings/theme", A::update), QString());
        QCOMPARE(refusal("/khata", A::delete_), QString());
        QCOMPARE(refusal("/cleanliness", A::create), QString());
    }

    void memberWithOwnUidAsOwnerUidIsOwner()
    {
        // The member record says staff, a role that is refused deletes on products. Both calls
        // pass only because ownerUid is looked at in the store document and outweighs the role in
        // the member record.
        seed("users/store1", {{"ownerUid", "member1"}});
        seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        QCOMPARE(refusal("/settings/general", A::update), QString());
        QCOMPARE(refusal("/products", A::delete_), QString());
    }

    // The user's store list is the user's to write: it never makes anyone the owner.
    void storeListEntryNeverMakesOwner_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::newRow("owner role") << QVariantMap{{"role", "owner"}, {"status", "active"}};
        QTest::newRow("missing role") << QVariantMap{{"status", "active"}};
        QTest::newRow("missing everything") << QVariantMap{};
    }

    // member1 has no member record here, so whatever the list entry claims or leaves out, the user
    // stays a stranger to the store. Create on "/cleanliness" would pass for an owner, which makes
    // it a telling probe.
    void storeListEntryNeverMakesOwner()
    {
        QFETCH(QVariantMap, entry);
        seed("user_hotels/member1/hotels/store1", entry);
        QCOMPARE(refusal("/cleanliness", A::create),
                 QString("You do not have permission to create Cleanliness Checks."));
        QCOMPARE(refusal("/billing", A::view), QString("You do not have permission to view POS Billing."));
    }

    void storeWithoutOwnerUidHasNoOwner()
    {
        // The seeded document has no ownerUid. The test needs seed() to replace the fixture's
        // document as a whole; if the old ownerUid survived, owner1 would still pass.
        seed("users/store1", {{"shopName", "Spice Route"}});
        signIn("owner1", "store1");
        QCOMPARE(refusal("/billing", A::view), QString("You do not have permission to view POS Billing."));
    }

    void nonMemberIsRefusedWithRawRequirements()
    {
        QCOMPARE(refusal("/settings/theme", A::view), QString("You do not have permission to view Settings."));
        // With several alternatives the text cannot name one action, so it says "perform this
        // action" and joins the panel names with "or".
        QCOMPARE(refusal({{"/orders", A::update}, {"/kitchen", A::update}}),
                 QString("You do not have permission to perform this action in Table & Order "
                         "Management or Kitchen Display System."));
    }

    // Each row is one member record and one call; an empty last column means the guard must let
    // the call pass. The status counts before the role: the disabled manager cannot even view
    // billing, which an active manager may.
    void memberDecisions_data()
    {
        QTest::addColumn<StoreRole>("role");
        QTest::addColumn<MemberStatus>("status");
        QTest::addColumn<QString>("route");
        QTest::addColumn<PermissionAction>("action");
        QTest::addColumn<QString>("refusal");
        auto row = [](const char* name, StoreRole role, MemberStatus status, const char* route, A action,
                      const char* text) {
            QTest::newRow(name) << role << status << QString(route) << action << QString(text);
        };
        const auto active = MemberStatus::active;
        row("cashier bills", StoreRole::cashier, active, "/billing", A::create, "");
        // Judged on the panel route "/tables", where a cashier may only view.
        row("cashier order bill page", StoreRole::cashier, active, "/orders/o1/bill", A::create,
            "You do not have permission to create Table & Order Management.");
        row("manager settings tab", StoreRole::manager, active, "/settings/theme", A::update,
            "You do not have permission to update Settings.");
        row("manager hardware", StoreRole::manager, active, "/settings/hardware", A::update, "");
        row("manager cleanliness", StoreRole::manager, active, "/cleanliness", A::create, "");
        // Create passes for a manager in the row above, yet update does not: a cleanliness check
        // can be added but not altered afterwards. The owner member rows show the same limit on
        // delete.
        row("manager cleanliness update", StoreRole::manager, active, "/cleanliness", A::update,
            "You do not have permission to update Cleanliness Checks.");
        row("owner member cleanliness", StoreRole::owner, active, "/cleanliness", A::create, "");
        row("owner member cleanliness delete", StoreRole::owner, active, "/cleanliness", A::delete_,
            "You do not have permission to delete Cleanliness Checks.");
        row("disabled manager", StoreRole::manager, MemberStatus::disabled, "/billing", A::view,
            "You do not have permission to view POS Billing.");
        row("invited cashier", StoreRole::cashier, MemberStatus::invited, "/khata", A::update,
            "You do not have permission to update Khata Ledger.");
        row("staff member product", StoreRole::staff, active, "/product/p1", A::delete_,
            "You do not have permission to delete Menu & Ingredient Management.");
        // Judged on the panel: no order actions derived from table rights here.
        row("staff member order view", StoreRole::staff, active, "/orders", A::view, "");
        row("staff member order create", StoreRole::staff, active, "/orders/new", A::create,
            "You do not have permission to create Table & Order Management.");
    }

    void memberDecisions()
    {
        QFETCH(StoreRole, role);
        QFETCH(MemberStatus, status);
        QFETCH(QString, route);
        QFETCH(PermissionAction, action);
        // This local variable hides the method of the same name, so the call below has to be
        // written this->refusal.
        QFETCH(QString, refusal);
        seed("users/store1/members/member1", memberRecord(role, status).toFirestore());
        QCOMPARE(this->refusal(route, action), refusal);
    }

    void memberChangeTakesEffectAtTheNextCall()
    {
        seed("users/store1/members/member1", memberRecord(StoreRole::cashier).toFirestore());
        QCOMPARE(refusal("/khata", A::delete_), QString());
        // The same user and context ask twice with only the stored record changed in between. A
        // guard that kept the first answer would still let the disabled cashier delete.
        seed("users/store1/members/member1", memberRecord(StoreRole::cashier, MemberStatus::disabled).toFirestore());
        QCOMPARE(refusal("/khata", A::delete_), QString("You do not have permission to delete Khata Ledger."));
    }

    // A revoked change action leaves view in place.
    void revokedUpdateKeepsView()
    {
        // A cashier's role gives all four actions on "/khata". In this mode the revoked list is
        // taken off the role's rights, so only update goes, and view and delete stay.
        StoreMember member = memberRecord(StoreRole::cashier);
        member.permissionMode = PermissionMode::rolePlusCustom;
        member.revokedPermissions = PermissionMap{{"/khata", {"update"}}};
        seed("users/store1/members/member1", member.toFirestore());
        QCOMPARE(refusal("/khata", A::update), QString("You do not have permission to update Khata Ledger."));
        QCOMPARE(refusal("/khata", A::view), QString());
        QCOMPARE(refusal("/khata", A::delete_), QString());
    }

    void alternativesPassOnAnyAndNameEachPanelOnce()
    {
        seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        QCOMPARE(refusal({{"/orders", A::update}, {"/kitchen", A::view}}), QString());
        // Both routes belong to one panel, so its name appears once and not as "X or X". The call
        // above passes although its first alternative fails, because one granted requirement is
        // enough.
        QCOMPARE(refusal({{"/orders", A::update}, {"/tables", A::delete_}}),
                 QString("You do not have permission to perform this action in Table & Order Management."));
        QCOMPARE(refusal({{"/orders", A::update}, {"/billing", A::create}}),
                 QString("You do not have permission to perform this action in Table & Order "
                         "Management or POS Billing."));
        // "/members" has no panel name to show, so the route itself stands in the text.
        QCOMPARE(refusal({{"/orders", A::update}, {"/members", A::update}}),
                 QString("You do not have permission to perform this action in Table & Order "
                         "Management or /members."));
    }

    void corruptMemberDocumentFailsWithItsReadError()
    {
        // The email is stored as a number where text is expected, so the record cannot be decoded.
        // That must surface as the read error: a plain refusal would hide damaged data behind a
        // message about rights.
        seed("users/store1/members/member1", {{"email", qint64(7)}});
        try {
            awaitTask(m_context->services().get<const ModuleMutationGuard>().requireAction("/billing", A::view));
            QFAIL("a corrupt member record must not pass");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().startsWith("Type error"), qPrintable(error.message()));
        }
    }

    // Unlike an owner in their own store, member1 cannot be judged without reading. With the
    // database closed the error must reach the caller, neither turned into a denial nor taken as a
    // pass.
    void failedReadReachesTheCaller()
    {
        awaitTask(m_store->cloud().close());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(m_context->services().get<const ModuleMutationGuard>().requireAction("/billing", A::view)));
    }

    // owner1 could do everything here except change cleanliness checks, but an open waiter session
    // narrows them to a waiter's rights. The staff record is seeded as well as the session,
    // because the guard consults the stored record.
    void staffSessionDecidesOverOwner()
    {
        signIn("owner1", "owner1");
        const StaffModel waiter = staffRecord(StaffRole::waiter);
        seed("users/owner1/staff/s1", waiter.toFirestore());
        m_store->openStaffSession(waiter, "owner1");
        QCOMPARE(refusal("/products", A::delete_),
                 QString("You do not have permission to delete Menu & Ingredient Management."));
        QCOMPARE(refusal("/tables", A::update), QString());
        QCOMPARE(refusal("/cleanliness", A::create), QString());
        // Panel routes: create on an order page is create on tables, which a waiter lacks.
        QCOMPARE(refusal("/orders", A::create),
                 QString("You do not have permission to create Table & Order Management."));
        // The owner-only pages still follow the owner flag, which a staff session clears.
        QCOMPARE(refusal("/settings/theme", A::update), QString("You do not have permission to update Settings."));
    }

    void staffSessionCountsOnlyInItsStore()
    {
        // The session names the store "other" while "owner1" is active. It is ignored, so the
        // owner's rights apply; had it counted, a waiter could not delete a product.
        signIn("owner1", "owner1");
        const StaffModel waiter = staffRecord(StaffRole::waiter);
        seed("users/other/staff/s1", waiter.toFirestore());
        m_store->openStaffSession(waiter, "other");
        QCOMPARE(refusal("/products", A::delete_), QString());
    }

    void staffSessionFollowsTheLiveRecord()
    {
        signIn("owner1", "owner1");
        // The session was opened as a waiter, who has no billing rights, but the stored record
        // says cashier. The pass shows that the role comes from the record and not from the copy
        // in the session.
        m_store->openStaffSession(staffRecord(StaffRole::waiter), "owner1");
        seed("users/owner1/staff/s1", staffRecord(StaffRole::cashier).toFirestore());
        QCOMPARE(refusal("/billing", A::create), QString());
        seed("users/owner1/staff/s1", staffRecord(StaffRole::cashier, false).toFirestore());
        QCOMPARE(refusal("/billing", A::create), QString("You do not have permission to create POS Billing."));
        // With the record gone the session still counts, and the answer is a refusal. It does not
        // fall back to ownership, although owner1 in the store owner1 would otherwise pass.
        m_store->remove("users/owner1/staff/s1");
        QCOMPARE(refusal("/billing", A::create), QString("You do not have permission to create POS Billing."));
    }

    void unreadableStaffSessionCountsAsNone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("not json") << "{waiter";
        QTest::newRow("json list") << "[1, 2]";
        // The storeId matches the active store, so this text is rejected for the kinds of its id
        // and name alone, not for belonging elsewhere.
        QTest::newRow("wrong kinds") << R"({"id": 5, "name": true, "storeId": "owner1"})";
        QTest::newRow("no store") << R"({"id": "s1", "name": "Ravi", "role": "waiter"})";
    }

    void unreadableStaffSessionCountsAsNone()
    {
        QFETCH(QString, text);
        signIn("owner1", "owner1");
        m_store->openStaffSession(text);
        // Passing means that the owner's rights applied. Had the text been taken as a waiter's
        // session, or raised a parse error, this call would not have come back empty.
        QCOMPARE(refusal("/products", A::delete_), QString());
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include that follows is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestModuleMutationGuard)
#include "tst_module_mutation_guard.moc"
