/*
 * Runs the members page and the permissions overview through their view-models, with no window.
 * Member documents are seeded into a test store, a principal signs in to store1, and the model is
 * left to settle on the event loop before it is questioned. Cloud calls go to a recorder that
 * answers with a prepared reply or refusal, so an action is judged by its notice in the snack bar
 * and by what the recorder holds. The recorder belongs to the test object and lasts across tests,
 * so init() must empty it and build a new store before each one.
 */
#include "features/admin/screens/members_screen_model.h"
#include "features/admin/screens/permissions_overview_screen_model.h"
#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"
#include "features/permissions/services/permission_center.h"
#include "core/services/cloud_function_helper.h"
#include "recorded_functions.h"
#include "../permissions/permission_test_store.h"
#include "core/data/app_database.h"

#include <QRegularExpression>
#include <QTest>

namespace {

StoreMember memberOf(const QString& uid, const QString& name, StoreRole role, std::optional<PermissionMap> custom = std::nullopt,
                     MemberStatus status = MemberStatus::active)
{
    StoreMember member;
    member.uid = uid;
    member.email = uid + "@shop.in";
    member.displayName = name;
    member.role = role;
    member.status = status;
    member.permissionMode = custom ? PermissionMode::customOnly : PermissionMode::roleOnly;
    member.customPermissions = std::move(custom);
    return member;
}

}

// The members screen and the permissions overview, through their view-models: rights enabling
// the controls, the invite dialog's checks and notices, the owner's row, the role change and
// removal, and the overview's counts.
class TestMemberScreens : public QObject
{
    Q_OBJECT

    RecordedFunctions m_functions;
    // Held by pointer so that init() can replace it for each test. It is declared after
    // m_functions and so destroyed before it, which keeps the recorder alive for as long as the
    // store that was given its transport.
    std::unique_ptr<PermissionTestStore> m_store;

    // Valid once init() has run; before that the pointer is null.
    PermissionTestStore& store() { return *m_store; }

    // The uid is the last part of the path, so a test that seeds the same uid again writes to the
    // same document.
    void seed(const StoreMember& member) { store().seed("users/store1/members/" + member.uid, member.toFirestore()); }

    // The page for `uid` in store1, with its list and rights settled.
    std::unique_ptr<MembersScreenModel> openAs(const QString& uid)
    {
        // The principal and the keys are in place before the page is constructed, so it opens for
        // store1 and the given uid from the start.
        store().signInToStore1(uid);
        store().publishKeys();
        auto page = std::make_unique<MembersScreenModel>(store().context().services());
        // Rights and list are waited for separately, because a page with resolved rights may still
        // be loading its members. Empty counts as settled too. A timeout only warns and still
        // returns the page, so the failure shows up in the caller's own checks.
        const bool settled = QTest::qWaitFor([&] { return page->resolved() && page->status() != ScreenModel::Status::Loading; });
        if (!settled)
            qWarning("the members page did not settle");
        return page;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows never
    // see each other's calls. The two members seeded here are the baseline that the list sizes and
    // overview texts below count on.
    void init()
    {
        m_functions.sent.clear();
        m_functions.reply.clear();
        m_functions.refusal.reset();
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}), m_functions.transport());
        seed(memberOf("owner1", "Owner", StoreRole::owner));
        seed(memberOf("asha", "Asha", StoreRole::cashier));
    }

    // Each action opens its own controls: create the invitation, update the first two menu
    // entries, delete the last. The menu column is compared in order, so "everything" also fixes
    // how the entries are arranged.
    void rightsEnableTheControls_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("view only") << QStringList{"view"} << false << QStringList{};
        QTest::newRow("update") << QStringList{"view", "update"} << false << QStringList{"Change Role", "Permissions"};
        QTest::newRow("delete") << QStringList{"view", "delete"} << false << QStringList{"Remove"};
        QTest::newRow("everything") << QStringList{"view", "create", "update", "delete"} << true
                                    << QStringList{"Change Role", "Permissions", "Remove"};
    }
    void rightsEnableTheControls()
    {
        QFETCH(QStringList, actions);
        QFETCH(bool, create);
        QFETCH(QStringList, menu);
        // The map puts this member in customOnly mode, so the row's actions on "/members" are what
        // decides the outcome, not a role template.
        seed(memberOf("lead", "Lead", StoreRole::custom, PermissionMap{{"/members", actions}}));
        const auto page = openAs("lead");
        QVERIFY(page->canView());
        QCOMPARE(page->canCreate(), create);
        // The menu is asked for Asha's row because the owner's row has none for anybody to
        // compare.
        QCOMPARE(page->menuEntries("asha"), menu);
        // requestInvite() answers whether the dialog may open. When it may not, the notice is
        // already set on return, which is why it is compared without waiting.
        QCOMPARE(page->requestInvite(), create);
        if (!create)
            QCOMPARE(page->snackBar()->text(), PermissionCenter::deniedActionMessage("/members", PermissionAction::create));
    }

    // Even the owner, who holds full rights, gets no menu and no role change on the owner's row,
    // and the role choices offer no way to make a second owner.
    void theOwnersRowHasNoMenuAndNoRoleChange()
    {
        const auto page = openAs("owner1");
        QCOMPARE(page->shownMembers().size(), 2);
        // Asha sorts before Owner, so the owner's row is at index 1.
        const MemberRow& owner = page->shownMembers().at(1);
        QVERIFY(owner.isOwner);
        QCOMPARE(owner.badgeText, QStringLiteral("OWNER"));
        QCOMPARE(page->menuEntries("owner1"), QStringList());
        QVERIFY(!page->requestRoleChange("owner1"));
        for (const QVariant& choice : MembersScreenModel::roleChoices())
            QVERIFY(choice.toMap().value("role") != "owner");
        QCOMPARE(MembersScreenModel::roleChoices().size(), 5);
    }

    // The rows fix the order of the checks: e-mail, then length, then match. "short password" also
    // has a confirmation that differs, yet expects the length notice. An e-mail of blanks counts
    // as none, and without a password the confirmation is not looked at.
    void theInviteDialogsChecksRunAfterItCloses_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no e-mail") << "  " << "" << "" << "Email is required" << false;
        QTest::newRow("short password") << "a@shop.in" << "12345" << "anything" << "Password must be at least 6 characters" << false;
        QTest::newRow("mismatch") << "a@shop.in" << "secret-1" << "secret-2" << "Passwords do not match" << false;
        QTest::newRow("no password, any confirmation") << "a@shop.in" << "" << "leftover" << "Added a@shop.in as Team Member" << true;
    }
    void theInviteDialogsChecksRunAfterItCloses()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, notice);
        QFETCH(bool, sent);
        const auto page = openAs("owner1");
        // Forgets whatever the page sent while opening, so the count below belongs to the
        // invitation.
        m_functions.sent.clear();
        // Used by the one row that reaches the server; the others stop at a check before any call.
        m_functions.reply = {{"memberId", "invite_1"}, {"email", email.trimmed()}, {"displayName", "a"}, {"status", "invited"}};
        page->invite(email, "", password, confirmation, "");
        QVERIFY(QTest::qWaitFor([&] { return page->snackBar()->text() == notice; }));
        QCOMPARE(page->snackBar()->duration(), std::optional(std::chrono::milliseconds(MembersScreenModel::noticeMs)));
        // The notice has been waited for by now, so a count of zero means the check stopped the
        // invitation, not that the call is still to come.
        QCOMPARE(m_functions.count("inviteMember"), sent ? 1 : 0);
        if (sent)
            QCOMPARE(m_functions.sent.last().data.value("displayName").toString(), QStringLiteral("a"));   // the name from the address
    }

    // An empty status stands for success, where the role is trimmed before it is sent and shown.
    // For INVALID_ARGUMENT the code between "auth/" and the colon picks the wording, and an
    // unknown code leaves the text after it: "auth/internal-error: boom" gives "boom". A refusal
    // with PERMISSION_DENIED shows the server's message behind "Error: ".
    void invitationNoticesNameTheRoleOrTheFailure_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a role") << " Chef " << "" << "" << "Added ravi@shop.in as Chef";
        QTest::newRow("weak password") << "" << "INVALID_ARGUMENT" << "auth/weak-password: WEAK_PASSWORD" << "Password must be at least 6 characters";
        QTest::newRow("invalid e-mail") << "" << "INVALID_ARGUMENT" << "auth/invalid-email: INVALID_EMAIL" << "Invalid email address";
        QTest::newRow("another identity code") << "" << "INVALID_ARGUMENT" << "auth/internal-error: boom" << "boom";
        QTest::newRow("refused") << "" << "PERMISSION_DENIED" << "You do not have permission to create members." << "Error: You do not have permission to create members.";
    }
    void invitationNoticesNameTheRoleOrTheFailure()
    {
        QFETCH(QString, role);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(QString, notice);
        const auto page = openAs("owner1");
        m_functions.reply = {{"memberId", "uid9"}, {"email", "ravi@shop.in"}, {"displayName", "Ravi"}, {"status", "active"}};
        if (!status.isEmpty())
            m_functions.refusal = FirebaseFunctionsException("cloud-function-error", "refused", FirebaseFunctionsException::Refusal{status, message});
        // Both passwords match and have eight characters, so the page's own checks pass and the
        // "weak password" notice can come only from the refusal.
        page->invite("ravi@shop.in", "Ravi", "secret-1", "secret-1", role);
        QVERIFY(QTest::qWaitFor([&] { return page->snackBar()->text() == notice; }));
        if (status.isEmpty())
            QCOMPARE(m_functions.sent.last().data.value("customRoleName").toString(), QStringLiteral("Chef"));
    }

    // Picking the role a member already has is no change and must not reach the server; another
    // role and a removal each send one named call and then give a notice.
    void roleChangesAndRemovalsNoticeAndSkipTheSameRole()
    {
        const auto page = openAs("owner1");
        m_functions.sent.clear();
        QVERIFY(page->requestRoleChange("asha"));
        QCOMPARE(page->changeRoleTitle("asha"), QStringLiteral("Change Role: Asha"));
        QCOMPARE(page->roleOf("asha"), QStringLiteral("cashier"));
        page->changeRole("asha", "cashier");
        // There is no notice to wait for when nothing happens, so queued work gets one chance to
        // run before the recorder is checked.
        QCoreApplication::processEvents();
        QVERIFY(m_functions.sent.isEmpty());
        page->changeRole("asha", "manager");
        QVERIFY(QTest::qWaitFor([&] { return page->snackBar()->text() == "Asha is now Manager"; }));
        QCOMPARE(m_functions.sent.last().name, QStringLiteral("updateMember"));

        QVERIFY(page->requestRemove("asha"));
        QCOMPARE(page->removeQuestion("asha"),
                 QStringLiteral("Remove Asha (asha@shop.in) from this restaurant? They will lose all access."));
        page->removeMember("asha");
        QVERIFY(QTest::qWaitFor([&] { return page->snackBar()->text() == "Asha removed"; }));
        QCOMPARE(m_functions.sent.last().name, QStringLiteral("removeMember"));
    }

    void theRoleFilterNarrowsTheListAndOutlivesThePage()
    {
        {
            // The inner block destroys the first page before the second opens, while the store
            // stays. The filter therefore has to be kept outside the page for the second one to
            // show it.
            const auto page = openAs("owner1");
            QCOMPARE(page->roleFilterOptions().first(), QStringLiteral("All Roles"));
            page->setRoleFilterIndex(page->roleFilterOptions().indexOf("Manager"));
            // Neither seeded member is a manager, so the narrowed list is empty.
            QVERIFY(QTest::qWaitFor([&] { return page->status() == ScreenModel::Status::Empty; }));
        }
        const auto again = openAs("owner1");
        QCOMPARE(again->roleFilterOptions().at(again->roleFilterIndex()), QStringLiteral("Manager"));
        again->setRoleFilterIndex(again->roleFilterOptions().indexOf("Cashier"));
        QVERIFY(QTest::qWaitFor([&] { return again->shownMembers().size() == 1; }));
        QCOMPARE(again->shownMembers().first().displayName, QStringLiteral("Asha"));
        // Goes back to "All Roles", the option at index 0, because the choice outlives the page.
        again->setRoleFilterIndex(0);
    }

    // Opening the page as an owner without a member record is what triggers the registration, so
    // the record seeded by init() is removed first.
    void anInvitedMemberIsTaggedAndTheOwnerIsRegistered()
    {
        store().remove("users/store1/members/owner1");
        seed(memberOf("invite_5", "Meera", StoreRole::custom, std::nullopt, MemberStatus::invited));
        m_functions.reply = {{"created", true}};
        const auto page = openAs("owner1");
        QVERIFY(QTest::qWaitFor([&] { return m_functions.count("ensureOwnerMember") == 1; }));
        const auto meera = std::find_if(page->shownMembers().begin(), page->shownMembers().end(),
                                        [](const MemberRow& row) { return row.id == "invite_5"; });
        // QVERIFY leaves the test on failure, so the iterator is not dereferenced below when the
        // row is missing.
        QVERIFY(meera != page->shownMembers().end());
        QVERIFY(meera->invited);
        QCOMPARE(meera->badgeText, QStringLiteral("CUSTOM"));
    }

    // Asha's six modules come from her cashier role, as she has no map of her own, and the
    // newcomer's one from the minimal rights. The owner gets a text in place of a count, and an
    // invalid editor argument, since there is nothing to edit.
    void theOverviewCountsViewablePanels()
    {
        seed(memberOf("new1", "Newcomer", StoreRole::custom, PermissionConfig::minimalAssignedPermissions()));
        store().signInToStore1();
        store().publishKeys();
        PermissionsOverviewScreenModel overview(store().context().services());
        QVERIFY(QTest::qWaitFor([&] { return overview.status() == ScreenModel::Status::Ready; }));
        QStringList texts;
        for (const MemberRow& row : overview.shownMembers())
            texts.append(row.displayName + ": " + row.modulesText);
        const int panels = int(PermissionPanels::panels().size());
        // The texts below spell out 19, so a change in the number of panels fails here first, with
        // a clear cause.
        QCOMPARE(panels, 19);
        QCOMPARE(texts, (QStringList{"Asha: 6 / 19 modules", "Newcomer: 1 / 19 modules", "Owner: Full access"}));
        QVERIFY(!overview.editorArgument("owner1").isValid());
        QCOMPARE(overview.editorArgument("new1").toMap().value("uid").toString(), QStringLiteral("new1"));
    }

    // The page is built by hand because openAs() signs in and constructs it in one go, leaving no
    // point at which to begin the demo in between. The database enters the demo first, then the
    // providers' generation advances, and the page comes last.
    void duringADemoTheNoticeNamesThePin()
    {
        store().signInToStore1();
        store().publishKeys();
        store().context().database().beginDemo();
        store().context().providers().advanceDemoGeneration();
        MembersScreenModel page(store().context().services());
        QVERIFY(page.demo());
        QCOMPARE(page.inviteSubtitle(), QStringLiteral("Create linked local staff; no cloud account"));
        page.invite("cook@demo.in", "Cook", "", "", "Chef");
        // The PIN can't be known beforehand, so this waits for any notice and the pattern then
        // checks for four digits. A wrong text is printed by the check below instead of ending in
        // a bare timeout.
        QVERIFY(QTest::qWaitFor([&] { return page.snackBar()->showing(); }));
        QVERIFY2(QRegularExpression("^Added local demo staff cook@demo\\.in\\. PIN: \\d{4}\\. No cloud account was created\\.$")
                     .match(page.snackBar()->text()).hasMatch(),
                 qPrintable(page.snackBar()->text()));
    }
};

// Runs on a QCoreApplication: the view-models need an event loop for the waits, but no GUI.
QTEST_GUILESS_MAIN(TestMemberScreens)
#include "tst_member_screens.moc"
