/*
 * Tests permission editing for store members and staff on two levels. The first tests drive a bare
 * PermissionEditor built from a record in memory, and check its custom and revoked maps and the
 * rights that follow from them. The later ones run the two screen models against a seeded store:
 * sign in, publish keys, let the model resolve, then edit, save and read back what was written.
 * Member saves are caught as function calls in m_functions, while staff saves are read from the
 * store's database. A new store is built for each test, but the recorder is shared.
 */
#include "features/admin/screens/member_permissions_screen_model.h"
#include "domain/permissions/permission_config.h"
#include "features/permissions/models/permission_editor.h"
#include "domain/permissions/permission_panels.h"
#include "domain/permissions/permission_policy.h"
#include "features/permissions/services/permission_center.h"
#include "features/permissions/services/staff_session.h"
#include "features/staff/screens/permission_manager_screen_model.h"
#include "../permissions/permission_test_store.h"
#include "../permissions/permission_test_support.h"
#include "recorded_functions.h"
#include "core/data/app_database.h"

#include <QTest>

namespace {

using Kind = PermissionEditor::Kind;

// The expected content of a filled row on a panel that supports all four actions, such as
// /vendors.
const QStringList all{"view", "create", "update", "delete"};

// Builds a member in memory only; a test that needs it in the database has to seed it. The custom
// map is assigned even when the argument is left out, so the record then holds an empty map and
// not an absent one.
StoreMember cashier(PermissionMode mode, PermissionMap custom = {}, PermissionMap revoked = {})
{
    StoreMember member;
    member.uid = "member1";
    member.email = "kiran@shop.in";
    member.displayName = "Kiran";
    member.role = StoreRole::cashier;
    member.permissionMode = mode;
    member.customPermissions = custom;
    member.revokedPermissions = revoked;
    return member;
}

// The staff counterpart of cashier(). The expected maps below rely on the role defaults: a cashier
// has delete on /billing, and a waiter has view and update, but not create or delete, on /tables.
// A change to those defaults changes what these tests must expect.
StaffModel waiter(PermissionMode mode, PermissionMap custom = {}, PermissionMap revoked = {})
{
    StaffModel staff;
    staff.id = "s1";
    staff.name = "Ravi";
    staff.role = StaffRole::waiter;
    staff.permissionMode = mode;
    staff.customPermissions = custom;
    staff.revokedPermissions = revoked;
    return staff;
}

// Puts the same mode and maps into either kind of editor, so one test body can run for both.
PermissionEditor editorFor(Kind kind, PermissionMode mode, const PermissionMap& custom, const PermissionMap& revoked)
{
    return kind == Kind::member ? PermissionEditor::forMember(cashier(mode, custom, revoked))
                                : PermissionEditor::forStaff(waiter(mode, custom, revoked));
}

}

// Needed for the Kind column of the data tables. The macro has to stand at global scope, so it
// comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(PermissionEditor::Kind)

// The edit state both permission editors share, and their view-models: ticks by mode, the staff
// manager's row boxes, mode changes, Grant All, Revoke All and templates, and saves whose maps
// give the rights the editor showed.
class TestPermissionEditors : public QObject
{
    Q_OBJECT

    RecordedFunctions m_functions;
    // Declared after m_functions, so it is destroyed first: the store goes away before the
    // recorder whose transport it was given.
    std::unique_ptr<PermissionTestStore> m_store;

    PermissionTestStore& store() { return *m_store; }

private slots:
    // Qt Test calls this before each test function and again before each data row. The recorder
    // outlives a test, so its calls and its hold flag are reset here; otherwise a test that failed
    // while holding calls would disturb the next one, and sent.first() could return an older call.
    void init()
    {
        m_functions.sent.clear();
        m_functions.hold = false;
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}), m_functions.transport());
    }

    // Role plus custom: a role action is revoked or restored, any other granted or withdrawn,
    // in both editors (a cashier member, a waiter).
    void rolePlusCustomTicks_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<PermissionMap>("custom");
        QTest::addColumn<PermissionMap>("revoked");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("action");
        QTest::addColumn<PermissionMap>("customAfter");
        QTest::addColumn<PermissionMap>("revokedAfter");
        QTest::addColumn<bool>("effectiveAfter");
        for (Kind kind : {Kind::member, Kind::staff}) {
            const QString who = kind == Kind::member ? "member: " : "staff: ";
            // The role rows need an action that the role really grants, and the two roles differ
            // there. /vendors serves both kinds as the panel whose tested actions the role does
            // not give.
            const QString roleRoute = kind == Kind::member ? "/billing" : "/tables";
            const QString roleAction = kind == Kind::member ? "delete" : "update";
            // create comes from the custom map alone, so taking it out there is enough: {view,
            // create} becomes {view} and no revocation is written.
            QTest::newRow(qPrintable(who + "effective, not the role's: withdrawn"))
                << kind << PermissionMap{{"/vendors", {"view", "create"}}} << PermissionMap{} << "/vendors" << "create"
                << PermissionMap{{"/vendors", {"view"}}} << PermissionMap{} << false;
            QTest::newRow(qPrintable(who + "effective, the role's: revoked"))
                << kind << PermissionMap{} << PermissionMap{} << roleRoute << roleAction << PermissionMap{}
                << PermissionMap{{roleRoute, {roleAction}}} << false;
            QTest::newRow(qPrintable(who + "not effective, not the role's: granted"))
                << kind << PermissionMap{} << PermissionMap{} << "/vendors" << "view"
                << PermissionMap{{"/vendors", {"view"}}} << PermissionMap{} << true;
            // Taking out the last revoked action drops the route too. The expected map is empty,
            // not one that keeps the route with an empty list.
            QTest::newRow(qPrintable(who + "not effective, the role's: restored"))
                << kind << PermissionMap{} << PermissionMap{{roleRoute, {roleAction}}} << roleRoute << roleAction
                << PermissionMap{} << PermissionMap{} << true;
            // The revocation makes delete ineffective, so the click counts as a grant and adds
            // delete to the custom map. The revocation stays and wins over the grant, so the right
            // is still not effective afterwards.
            QTest::newRow(qPrintable(who + "a revocation the role no longer backs still cancels the grant"))
                << kind << PermissionMap{} << PermissionMap{{"/vendors", {"delete"}}} << "/vendors" << "delete"
                << PermissionMap{{"/vendors", {"delete"}}} << PermissionMap{{"/vendors", {"delete"}}} << false;
        }
    }
    void rolePlusCustomTicks()
    {
        QFETCH(Kind, kind);
        QFETCH(PermissionMap, custom);
        QFETCH(PermissionMap, revoked);
        QFETCH(QString, route);
        QFETCH(QString, action);
        QFETCH(PermissionMap, customAfter);
        QFETCH(PermissionMap, revokedAfter);
        QFETCH(bool, effectiveAfter);
        PermissionEditor editor = editorFor(kind, PermissionMode::rolePlusCustom, custom, revoked);
        // tick takes the wanted state, so the opposite of what is shown now is passed in. toggle
        // works out the direction itself.
        if (kind == Kind::member)
            editor.tick(route, action, !editor.hasPermission(route, action));
        else
            editor.toggle(route, action);
        QCOMPARE(editor.custom(), customAfter);
        QCOMPARE(editor.revoked(), revokedAfter);
        QCOMPARE(editor.hasPermission(route, action), effectiveAfter);
    }

    void customOnlyTicksKeepViewWithChangeActions()
    {
        PermissionEditor member = editorFor(Kind::member, PermissionMode::customOnly, {}, {});
        // Ticking update alone brings view with it, so the map gets two actions from one tick.
        member.tick("/products", "update", true);
        // The inner parentheses keep the commas between the braces from being read as extra macro
        // arguments.
        QCOMPARE(member.custom(), (PermissionMap{{"/products", {"view", "update"}}}));
        // Clearing view has no effect while update is held. Once update is cleared, view can go as
        // well, and the route then leaves the map.
        member.tick("/products", "view", false);
        QVERIFY(member.hasPermission("/products", "view"));
        member.tick("/products", "update", false);
        member.tick("/products", "view", false);
        QCOMPARE(member.custom(), PermissionMap());

        // The staff chips edit the list as it is; view is still shown where a change action is held.
        PermissionEditor staff = editorFor(Kind::staff, PermissionMode::customOnly, {{"/vendors", {"view", "create"}}}, {});
        staff.toggle("/vendors", "view");
        QCOMPARE(staff.custom(), (PermissionMap{{"/vendors", {"create"}}}));
        QVERIFY(staff.hasPermission("/vendors", "view"));
        // Unsupported actions are not touched.
        staff.toggle("/dashboard", "delete");
        QVERIFY(!staff.custom().contains("/dashboard"));
    }

    void staffRowsFillAndClear_data()
    {
        QTest::addColumn<PermissionMode>("mode");
        QTest::addColumn<PermissionMap>("custom");
        QTest::addColumn<PermissionMap>("revoked");
        QTest::addColumn<QString>("route");
        QTest::addColumn<PermissionMap>("customAfter");
        QTest::addColumn<PermissionMap>("revokedAfter");
        QTest::newRow("empty row fills") << PermissionMode::customOnly << PermissionMap{} << PermissionMap{} << "/vendors"
                                         << PermissionMap{{"/vendors", all}} << PermissionMap{};
        QTest::newRow("full row clears") << PermissionMode::customOnly << PermissionMap{{"/vendors", all}} << PermissionMap{}
                                         << "/vendors" << PermissionMap{} << PermissionMap{};
        // A row with some actions held clears instead of filling up: {view, create} goes to
        // nothing, not to all four. In these rows, filling starts from a row with nothing
        // effective.
        QTest::newRow("part row clears") << PermissionMode::customOnly << PermissionMap{{"/vendors", {"view", "create"}}}
                                         << PermissionMap{} << "/vendors" << PermissionMap{} << PermissionMap{};
        QTest::newRow("role row clears by revoking the role's actions")
            << PermissionMode::rolePlusCustom << PermissionMap{} << PermissionMap{} << "/tables" << PermissionMap{}
            << PermissionMap{{"/tables", {"view", "update"}}};
        // Filling first removes the revocations, which gives back view and update from the role.
        // Only create and delete are then missing, so only they are stored as grants.
        QTest::newRow("revoked role row fills with the rest as grants")
            << PermissionMode::rolePlusCustom << PermissionMap{} << PermissionMap{{"/tables", {"view", "update"}}} << "/tables"
            << PermissionMap{{"/tables", {"create", "delete"}}} << PermissionMap{};
        QTest::newRow("a row the role lacks clears without revocations")
            << PermissionMode::rolePlusCustom << PermissionMap{{"/vendors", {"view"}}} << PermissionMap{} << "/vendors"
            << PermissionMap{} << PermissionMap{};
        // The grants are stored although they give no rights while the mode is role only, and no
        // revocation is written.
        QTest::newRow("role only edits the custom map alone")
            << PermissionMode::roleOnly << PermissionMap{} << PermissionMap{} << "/vendors" << PermissionMap{{"/vendors", all}}
            << PermissionMap{};
    }
    void staffRowsFillAndClear()
    {
        QFETCH(PermissionMode, mode);
        QFETCH(PermissionMap, custom);
        QFETCH(PermissionMap, revoked);
        QFETCH(QString, route);
        QFETCH(PermissionMap, customAfter);
        QFETCH(PermissionMap, revokedAfter);
        PermissionEditor editor = editorFor(Kind::staff, mode, custom, revoked);
        editor.toggleRow(route);
        QCOMPARE(editor.custom(), customAfter);
        QCOMPARE(editor.revoked(), revokedAfter);
    }

    void modeChangesEmptyTheRevocationsForGood()
    {
        for (Kind kind : {Kind::member, Kind::staff}) {
            PermissionEditor editor = editorFor(kind, PermissionMode::rolePlusCustom, {}, {{"/billing", {"delete"}}});
            QCOMPARE(editor.revoked(), (PermissionMap{{"/billing", {"delete"}}}));
            // The first change of mode already drops the revocation, and going back does not
            // restore it. The map is checked after each step, so a copy kept aside and brought
            // back would be noticed.
            editor.setMode(PermissionMode::customOnly);
            QCOMPARE(editor.revoked(), PermissionMap());
            editor.setMode(PermissionMode::rolePlusCustom);
            QCOMPARE(editor.revoked(), PermissionMap());
            editor.setMode(PermissionMode::roleOnly);
            // With role only, the rights must equal the baseline, whatever the maps went through
            // before.
            QCOMPARE(editor.effective(), editor.baseline());
        }
    }

    void revokedMapsLoadWithoutAddedView()
    {
        // A stored revocation of update keeps view: the editor shows what the centre grants.
        const StoreMember member = cashier(PermissionMode::rolePlusCustom, {}, {{"/billing", {"update"}}});
        const PermissionEditor editor = PermissionEditor::forMember(member);
        QCOMPARE(editor.revoked(), (PermissionMap{{"/billing", {"update"}}}));
        QVERIFY(editor.hasPermission("/billing", "view"));
        // The record's own calculation is the reference here: editor and record must reach the
        // same rights from the same maps.
        QCOMPARE(editor.effective(), member.effectivePermissions());
    }

    void grantAllRevokeAllAndTemplates()
    {
        for (Kind kind : {Kind::member, Kind::staff}) {
            PermissionEditor editor = editorFor(kind, PermissionMode::rolePlusCustom, {}, {{"/billing", {"delete"}}});
            editor.grantAll();
            QCOMPARE(editor.mode(), PermissionMode::customOnly);
            QCOMPARE(editor.revoked(), PermissionMap());
            QCOMPARE(editor.custom().size(), PermissionPanels::panels().size());
            // The fill state is compared instead of the four actions, because a panel such as
            // /dashboard does not support every action and still counts as full.
            for (const PermissionPanelDef& panel : PermissionPanels::panels())
                QCOMPARE(editor.rowFill(panel.route), PermissionEditor::RowFill::all);
            // Revoking everything leaves the mode at custom only with an empty map. Under role
            // plus custom an empty map would still leave the role's rights in force.
            editor.revokeAll();
            QCOMPARE(editor.mode(), PermissionMode::customOnly);
            QCOMPARE(editor.custom(), PermissionMap());
            QCOMPARE(editor.effective(), PermissionMap());
        }
        PermissionEditor member = editorFor(Kind::member, PermissionMode::rolePlusCustom, {}, {{"/billing", {"delete"}}});
        // The role defaults go in as they are and the editor normalizes them, so the expected map
        // is passed through the same normalization. The existing revocation on /billing has to
        // disappear.
        member.applyTemplate(PermissionPolicy::memberRoleDefaults(StoreRole::staff));
        QCOMPARE(member.mode(), PermissionMode::customOnly);
        QCOMPARE(member.custom(), PermissionPanels::normalizeToPanelPermissions(PermissionPolicy::memberRoleDefaults(StoreRole::staff)));
        QCOMPARE(member.revoked(), PermissionMap());
        // The role stays the member's: role only shows the cashier's defaults again.
        member.setMode(PermissionMode::roleOnly);
        QCOMPARE(member.effective(), PermissionPanels::normalizeToPanelPermissions(PermissionPolicy::memberRoleDefaults(StoreRole::cashier)));
    }

    // Whatever was edited, the saved maps give a member or staff record exactly the rights the
    // editor showed.
    void savedMapsGiveTheRightsShown_data()
    {
        // The number selects the branch of the switch in the test body; 4 is handled by the
        // default branch.
        QTest::addColumn<int>("steps");
        QTest::newRow("revoke a role action") << 0;
        QTest::newRow("grant beyond the role") << 1;
        QTest::newRow("custom only ticks") << 2;
        QTest::newRow("role only") << 3;
        QTest::newRow("template then edits") << 4;
    }
    void savedMapsGiveTheRightsShown()
    {
        QFETCH(int, steps);
        store().signInToStore1();
        store().publishKeys();
        StoreMember member = cashier(PermissionMode::rolePlusCustom);
        // cashier() sets an empty custom map. Resetting it covers a member whose record has no
        // such map at all.
        member.customPermissions.reset();
        store().seed("users/store1/members/member1", member.toFirestore());
        StaffModel staff = waiter(PermissionMode::rolePlusCustom);
        store().seed("users/store1/staff/s1", staff.toFirestore());
        MemberPermissionsScreenModel memberEditor(store().context().services(), member);
        PermissionManagerScreenModel staffEditor(store().context().services(), staff);
        // The models resolve while the event loop runs, so no edit is made before both are ready.
        QVERIFY(QTest::qWaitFor([&] { return memberEditor.resolved() && staffEditor.resolved(); }));
        switch (steps) {
        case 0:
            memberEditor.tick("/billing", "update", false);
            staffEditor.toggle("/tables", "update");
            break;
        case 1:
            memberEditor.tick("/vendors", "delete", true);
            staffEditor.toggle("/vendors", "delete");
            break;
        case 2:
            // Index 1 is custom only. From here the role no longer counts, and the saved custom
            // map alone decides the rights.
            memberEditor.setModeIndex(1);
            memberEditor.tick("/products", "update", true);
            staffEditor.setModeIndex(1);
            staffEditor.toggle("/products", "update");
            break;
        case 3:
            // Index 0 is role only. The edits below reach the custom map, but the rights shown
            // stay those of the role, so the saved maps must not widen them.
            memberEditor.setModeIndex(0);
            memberEditor.tick("/vendors", "view", true);
            staffEditor.setModeIndex(0);
            staffEditor.toggleRow("/vendors");
            break;
        default:
            memberEditor.applyTemplate("accountant");
            memberEditor.tick("/khata", "delete", false);
            staffEditor.chooseTemplate("chef");
            staffEditor.toggleRow("/kitchen");
            break;
        }
        QVERIFY(memberEditor.canSave());
        memberEditor.save();
        // Waits for the recorded call as well as for the end of the save, because the fields are
        // read from that call.
        QVERIFY(QTest::qWaitFor([&] { return !m_functions.sent.isEmpty() && !memberEditor.saving(); }));
        const QVariantMap fields = m_functions.sent.first().data.value("fields").toMap();
        // The call carries changed fields, not a whole member. Laying them over the seeded record,
        // where a field with the same key replaces the old value, gives a full document that
        // fromMap can read.
        QVariantMap stored = member.toFirestore();
        for (auto field = fields.begin(); field != fields.end(); ++field)
            stored.insert(field.key(), field.value());
        const StoreMember saved = StoreMember::fromMap("member1", stored).take();
        QCOMPARE(saved.effectivePermissions(), memberEditor.editor()->effective());

        staffEditor.save();
        QVERIFY(QTest::qWaitFor([&] { return !staffEditor.saving(); }));
        QVERIFY(!staffEditor.dirty());
        // The staff save writes to the database, so its result is read from the document and not
        // from m_functions.
        const QVariantMap record = *awaitTask(store().context().database().database().doc("users/store1/staff/s1").get()).data();
        const StaffModel savedStaff = StaffModel::fromFirestore("s1", record).take();
        const PermissionMap staffRights =
            PermissionPolicy::effectivePermissions(savedStaff.permissionMode, PermissionPolicy::staffRoleDefaults(savedStaff.role),
                                                   savedStaff.customPermissions, savedStaff.permissions,
                                                   savedStaff.revokedPermissions);
        // Outside a demo a staff member's revoked change action takes seeing the panel with it.
        const PermissionMap revokedAsSaved = PermissionPanels::normalizeToPanelPermissions(staffEditor.editor()->revoked(), true);
        // For example, a revoked {update} on /tables in the editor is stored as {view, update}. A
        // record without the map counts as having an empty one.
        QCOMPARE(savedStaff.revokedPermissions.value_or(PermissionMap()), revokedAsSaved);
        const PermissionMap custom = PermissionPanels::normalizeToPanelPermissions(staffEditor.editor()->custom(), true);
        // The expected rights are calculated from the normalized maps and not taken from the
        // editor's effective(), since normalizing can add view to a revocation. The custom map is
        // passed twice because the record has two fields for it, customPermissions and
        // permissions.
        QCOMPARE(staffRights,
                 PermissionPolicy::effectivePermissions(staffEditor.editor()->mode(), PermissionPolicy::staffRoleDefaults(staff.role),
                                                        custom, custom, revokedAsSaved));
    }

    void theMemberEditorIgnoresSaveWhileOneRunsAndNeedsTheRight()
    {
        store().signInToStore1();
        store().publishKeys();
        MemberPermissionsScreenModel editor(store().context().services(), cashier(PermissionMode::customOnly));
        QVERIFY(QTest::qWaitFor([&] { return editor.resolved(); }));
        QVERIFY(!editor.canSave());   // nothing edited yet
        editor.grantAll();
        QVERIFY(editor.canSave());
        // Holding the answer keeps the first save running, so the second save() below really meets
        // a save in progress.
        m_functions.hold = true;
        editor.save();
        QVERIFY(QTest::qWaitFor([&] { return !m_functions.sent.isEmpty(); }));
        QVERIFY(editor.saving());
        QVERIFY(!editor.canSave());
        editor.save();
        m_functions.release();
        QVERIFY(QTest::qWaitFor([&] { return !editor.saving(); }));
        // Gives a wrongly queued second call the chance to show up before the calls are counted.
        QCoreApplication::processEvents();
        QCOMPARE(m_functions.sent.size(), 1);
        QVERIFY(!editor.dirty());

        // A member without the update right on "/members" cannot save.
        StoreMember clerk = cashier(PermissionMode::customOnly, {{"/members", {"view"}}});
        // The uid has to match the document path and the sign-in below, because the rights are
        // taken from the signed-in member and not from the member being edited.
        clerk.uid = "member2";
        store().seed("users/store1/members/member2", clerk.toFirestore());
        store().signInToStore1("member2");
        store().publishKeys();
        MemberPermissionsScreenModel refused(store().context().services(), cashier(PermissionMode::customOnly));
        QVERIFY(QTest::qWaitFor([&] { return refused.resolved(); }));
        refused.revokeAll();
        // The record was already custom only with empty maps, so dirty follows the act of editing
        // and not a difference in content.
        QVERIFY(refused.dirty());
        QVERIFY(!refused.canSave());
        refused.save();
        QCOMPARE(refused.snackBar()->text(), PermissionCenter::deniedActionMessage("/members", PermissionAction::update));
        // The count is still 1 from the first half of the test: the refused save shows its message
        // and sends nothing.
        QCOMPARE(m_functions.sent.size(), 1);
    }

    void theOwnersRecordIsNotEdited()
    {
        store().signInToStore1();
        store().publishKeys();
        StoreMember owner = cashier(PermissionMode::customOnly);
        owner.role = StoreRole::owner;
        MemberPermissionsScreenModel editor(store().context().services(), owner);
        // Read straight after construction, without waiting for resolved(): the role in the given
        // record is enough to tell.
        QVERIFY(editor.ownerRecord());
        QCOMPARE(editor.title(), QStringLiteral("Permissions: Kiran"));
    }

    void theStaffManagerLocksEditsWhileSavingAndRefreshesTheSession()
    {
        store().signInToStore1();
        store().publishKeys();
        const StaffModel staff = waiter(PermissionMode::roleOnly);
        store().seed("users/store1/staff/s1", staff.toFirestore());
        PermissionManagerScreenModel manager(store().context().services(), staff);
        QVERIFY(QTest::qWaitFor([&] { return manager.resolved(); }));
        QCOMPARE(manager.subtitle(), QStringLiteral("🧑🍽️ Ravi — Waiter"));
        QCOMPARE(manager.modeHint(), QStringLiteral("Uses Waiter template only"));
        manager.chooseTemplate("cashier");
        QCOMPARE(manager.editor()->mode(), PermissionMode::customOnly);
        manager.save();
        // saving() is checked with no wait in between, so save() has to set it before it returns.
        QVERIFY(manager.saving());
        const PermissionMap during = manager.editor()->custom();
        manager.chooseTemplate("none");
        QCOMPARE(manager.editor()->custom(), during);   // locked while saving
        bool closed = false;
        // Connecting after save() is still in time: the save is running, and the event loop does
        // not turn again until the wait below.
        connect(&manager, &PermissionManagerScreenModel::closeRequested, this, [&] { closed = true; });
        QVERIFY2(QTest::qWaitFor([&] { return closed; }), qPrintable(manager.snackBar()->text()));
        QCOMPARE(manager.snackBar()->text(), QStringLiteral("Permissions updated for Ravi"));

        // A manager signed in on this device edits their own record: the session takes the maps
        // as written, so the new rights apply here at once.
        StaffModel boss = waiter(PermissionMode::roleOnly);
        boss.id = "s2";
        boss.role = StaffRole::manager;
        store().seed("users/store1/staff/s2", boss.toFirestore());
        store().openStaffSession(boss, "store1");
        store().publishKeys();
        PermissionManagerScreenModel again(store().context().services(), boss);
        // Besides being resolved, the model must see the update right, which now comes from the
        // staff session opened above.
        QVERIFY(QTest::qWaitFor([&] { return again.resolved() && again.canUpdate(); }));
        // Index 2 is role plus custom. The manager role grants update on /tables, so the toggle
        // writes a revocation instead of a grant.
        again.setModeIndex(2);
        again.toggle("/tables", "update");
        closed = false;
        connect(&again, &PermissionManagerScreenModel::closeRequested, this, [&] { closed = true; });
        again.save();
        QVERIFY2(QTest::qWaitFor([&] { return closed; }), qPrintable(again.snackBar()->text()));
        // Reads the session from the device and not from the model, to prove that the save reached
        // it.
        const std::optional<StaffModel> session = StaffSession::read(&store().device(), "store1");
        QVERIFY(session);
        QCOMPARE(session->id, QStringLiteral("s2"));
        QCOMPARE(session->permissionMode, PermissionMode::rolePlusCustom);
        // Only update was toggled, but the session holds view as well: it has the normalized map
        // that was written, not the editor's own {update}.
        QCOMPARE(session->revokedPermissions, std::optional<PermissionMap>(PermissionMap{{"/tables", {"view", "update"}}}));
    }
};

// Runs on a QCoreApplication, which is enough because the screen models are tested without any
// widgets or windows.
QTEST_GUILESS_MAIN(TestPermissionEditors)
#include "tst_permission_editors.moc"
