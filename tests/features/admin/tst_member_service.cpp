/*
 * Checks the member service from the call down to the request it sends. Outside a demo an
 * operation passes the permission guard and then becomes one named cloud function call, caught by
 * a recorder that plays back a prepared reply or refusal; during a demo the same operations write
 * documents in the demo database and send nothing. The service's streams and the members provider
 * are read against seeded documents, and the list filter is tested as a plain function. Tests
 * share one recorder, so init() clears it and rebuilds the store, and a test signs in before it
 * calls the service unless the missing sign-in is its subject.
 */
#include "features/permissions/services/member_reads.h"
#include "features/admin/providers/member_providers.h"
#include "features/admin/services/member_account_error.h"
#include "features/admin/services/member_service.h"
#include "domain/permissions/permission_config.h"
#include "features/permissions/services/permission_center.h"
#include "../permissions/permission_test_store.h"
#include "../permissions/permission_test_support.h"
#include "core/services/cloud_function_helper.h"
#include "recorded_functions.h"
#include "core/data/app_database.h"
#include "features/permissions/services/module_permission_denied.h"
#include "core/modules/service_set.h"

#include <QTest>
#include <stdexcept>

namespace {

// Serves two ends: member() gives it to each seeded record, and the invitation test expects it as
// the rights of a new member. It has no entry for "/members", which is what makes the guard refuse
// such a member.
const PermissionMap minimal{{"/my-attendance", {"view", "create"}}};

// The minimal map is set whatever the role, and the permission mode is left at its default. The
// address is built from the uid, so "meera" can be found by the query "meera@".
StoreMember member(const QString& uid, const QString& name, StoreRole role = StoreRole::custom,
                   MemberStatus status = MemberStatus::active)
{
    StoreMember record;
    record.uid = uid;
    record.email = uid + "@shop.in";
    record.displayName = name;
    record.role = role;
    record.status = status;
    record.customPermissions = minimal;
    return record;
}

// Keeps the order of the list, so comparing names checks the sorting as well as the contents.
QStringList namesOf(const QList<StoreMember>& members)
{
    QStringList names;
    for (const StoreMember& record : members)
        names.append(record.displayName);
    return names;
}

}

// The member service outside a demo sends each change to the cloud's member functions once
// the mutation guard let the acting principal through; during a demo it writes through the demo
// staff links. Its streams and the providers' filters.
class TestMemberService : public QObject
{
    Q_OBJECT

    RecordedFunctions m_functions;
    // Replaced by init() for each test. Being declared after m_functions, it is destroyed first,
    // while the recorder whose transport it was given still exists.
    std::unique_ptr<PermissionTestStore> m_store;

    PermissionTestStore& store() { return *m_store; }
    // Looks the service up on each call, so no reference to a service of an earlier test's store
    // is kept.
    const MemberService& service() { return store().context().services().get<const MemberService>(); }

    // Writes below the given store, which lets the stream test place a member in store2 that must
    // not show up in store1.
    void seedMember(const StoreMember& record, const QString& storeId = QStringLiteral("store1"))
    {
        store().seed(QStringLiteral("users/%1/members/%2").arg(storeId, record.uid), record.toFirestore());
    }

    // Runs the task and gives its failure's text, empty when it succeeded.
    template <typename T>
    QString failureOf(QCoro::Task<T> task)
    {
        // An operation that goes through gives an empty text, so comparing with an expected
        // message also fails when nothing was thrown.
        try {
            awaitTask(std::move(task));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

    // Puts the operations, whose tasks have different result types, behind one task type so that a
    // data row can choose by name. The name is taken by value because a coroutine's frame keeps
    // its own copy across suspensions, where a reference could dangle. Any name not matched, here
    // "remove", ends in the last branch.
    QCoro::Task<> guardedOperation(QString operation)
    {
        const PermissionMap billing{{"/billing", {"view"}}};
        if (operation == "invite")
            co_await service().inviteMember("x@shop.in", "X", "secret-1", QString());
        else if (operation == "role")
            co_await service().updateRole("member1", StoreRole::manager);
        else if (operation == "status")
            co_await service().disableMember("owner1");
        else if (operation == "permissions")
            co_await service().updatePermissionConfig("member1", billing, PermissionMode::customOnly, PermissionMap());
        else
            co_await service().removeMember("owner1");
    }

    // The counterpart for changes that are let through, each aimed at "m1". Both maps hold update
    // without view on purpose: the permissions row shows that view is added to the custom rights
    // but not to the revoked ones.
    QCoro::Task<> change(QString operation)
    {
        const PermissionMap custom{{"/billing", {"update"}}};
        const PermissionMap revoked{{"/products", {"update"}}};
        if (operation == "role")
            co_await service().updateRole("m1", StoreRole::cashier);
        else if (operation == "enable")
            co_await service().enableMember("m1");
        else if (operation == "disable")
            co_await service().disableMember("m1");
        else
            co_await service().updatePermissionConfig("m1", custom, PermissionMode::rolePlusCustom, revoked);
    }

private slots:
    // Runs before each test and each data row. No member is seeded here, so a test has just the
    // records it writes itself; the owner's registration relies on starting without one.
    void init()
    {
        m_functions.sent.clear();
        m_functions.reply.clear();
        m_functions.refusal.reset();
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}), m_functions.transport());
    }

    void anInvitationIsSentToTheServerForTheActiveStore()
    {
        store().signInToStore1();
        // The reply carries the id, address, name and status. The role, custom role name, minimal
        // rights and inviter checked below are not in it, so the service has to fill those in
        // itself.
        m_functions.reply = {{"memberId", "uid-new"}, {"email", "asha@shop.in"}, {"displayName", "Asha"}, {"status", "active"}};
        const MemberService::Invitation invitation =
            awaitTask(service().inviteMember("Asha@Shop.in", "Asha", "tandoor-9", "Chef"));
        QCOMPARE(m_functions.sent.size(), 1);
        QCOMPARE(m_functions.sent.first().name, QStringLiteral("inviteMember"));
        // The whole map is compared, so an extra field would fail as well. The address goes out as
        // typed, capitals included; the lower-case form checked further down is the one from the
        // reply.
        const QVariantMap expected{{"storeId", "store1"}, {"email", "Asha@Shop.in"}, {"displayName", "Asha"},
                                   {"password", "tandoor-9"}, {"customRoleName", "Chef"}};
        QCOMPARE(m_functions.sent.first().data, expected);
        QCOMPARE(invitation.member.uid, QStringLiteral("uid-new"));
        QCOMPARE(invitation.member.email, QStringLiteral("asha@shop.in"));
        QCOMPARE(invitation.member.status, MemberStatus::active);
        QCOMPARE(invitation.member.role, StoreRole::custom);
        QCOMPARE(invitation.member.customRoleName, std::optional<QString>("Chef"));
        QCOMPARE(invitation.member.customPermissions, std::optional<PermissionMap>(minimal));
        QCOMPARE(invitation.member.invitedBy, std::optional<QString>("owner1"));
        QVERIFY(!invitation.demoPin);

        // Neither a password nor a role name is sent when there is none.
        m_functions.reply.insert("status", "invited");
        // A QVariantMap lists its keys in sorted order, hence the alphabetical expectation. The
        // password and role name must be absent as keys, not sent as empty strings.
        awaitTask(service().inviteMember("ravi@shop.in", "Ravi", QString(), QString()));
        QCOMPARE(m_functions.sent.last().data.keys(), (QStringList{"displayName", "email", "storeId"}));
    }

    // Role, status and permission changes all need update, while inviting needs create and
    // removing needs delete. The action travels as an int and is cast back for the message.
    void theGuardRefusesBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("action");
        QTest::newRow("invite") << "invite" << int(PermissionAction::create);
        QTest::newRow("role") << "role" << int(PermissionAction::update);
        QTest::newRow("status") << "status" << int(PermissionAction::update);
        QTest::newRow("permissions") << "permissions" << int(PermissionAction::update);
        QTest::newRow("remove") << "remove" << int(PermissionAction::delete_);
    }
    void theGuardRefusesBeforeAnythingIsSent()
    {
        QFETCH(QString, operation);
        QFETCH(int, action);
        // This member's rights cover "/my-attendance" alone, so each operation on members lacks
        // its action.
        seedMember(member("member1", "Kiran"));
        store().signInToStore1("member1");
        QCoro::Task<> task = guardedOperation(operation);
        QString refusal;
        // Only the guard's own exception is caught. If nothing is thrown the text stays empty and
        // the comparison fails, and another exception is not mistaken for a refusal.
        try {
            awaitTask(std::move(task));
        } catch (const ModulePermissionDenied& denied) {
            refusal = denied.message();
        }
        QCOMPARE(refusal, PermissionCenter::deniedActionMessage("/members", PermissionAction(action)));
        QVERIFY(m_functions.sent.isEmpty());
    }

    // Nobody has signed in, so there is no store to act on, and both calls fail before they reach
    // the recorder.
    void withoutAStoreNothingIsSent()
    {
        QCOMPARE(failureOf(service().inviteMember("x@shop.in", "X", "secret-1", QString())),
                 QStringLiteral("No authenticated user"));
        QCOMPARE(failureOf(service().updateRole("m", StoreRole::cashier)), QStringLiteral("No authenticated user"));
        QVERIFY(m_functions.sent.isEmpty());
    }

    // Server refusals take three roads: an identity code becomes a MemberAccountError,
    // PERMISSION_DENIED becomes the exception the local guard also throws, and NOT_FOUND keeps the
    // server's message as the error's text. Callers can thus treat a local and a remote denial
    // alike.
    void refusalsOfTheServerArriveInTheAppsTerms()
    {
        store().signInToStore1();
        // The code is the part between "auth/" and the first colon, so "auth/weak-password:
        // WEAK_PASSWORD : too short" has to arrive as "weak-password".
        m_functions.refusal = FirebaseFunctionsException(
            "cloud-function-error", "Cloud Function inviteMember returned 400: ...",
            FirebaseFunctionsException::Refusal{"INVALID_ARGUMENT", "auth/weak-password: WEAK_PASSWORD : too short"});
        bool worded = false;
        try {
            awaitTask(service().inviteMember("x@shop.in", "X", "12345", QString()));
        } catch (const MemberAccountError& error) {
            worded = error.code() == QLatin1String("weak-password");
        }
        QVERIFY(worded);

        // Replaces the previous refusal, which would otherwise still be the prepared answer for
        // the next call.
        m_functions.refusal = FirebaseFunctionsException("cloud-function-error", "returned 403",
                                               FirebaseFunctionsException::Refusal{"PERMISSION_DENIED", "You do not have permission."});
        bool denied = false;
        try {
            awaitTask(service().removeMember("m1"));
        } catch (const ModulePermissionDenied& error) {
            denied = error.message() == QLatin1String("You do not have permission.");
        }
        QVERIFY(denied);

        m_functions.refusal = FirebaseFunctionsException("cloud-function-error", "returned 404",
                                               FirebaseFunctionsException::Refusal{"NOT_FOUND", "Member not found."});
        QCOMPARE(failureOf(service().updateRole("gone", StoreRole::staff)), QStringLiteral("Member not found."));
    }

    // Each row lists the complete set of changed fields. For permissions the custom map
    // {"/billing": update} is sent as view and update, under both "permissions" and
    // "customPermissions", and the mode goes out by its stored name.
    void changesSendTheirFields_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantMap>("fields");
        QTest::newRow("role") << "role" << QVariantMap{{"role", "cashier"}};
        QTest::newRow("enable") << "enable" << QVariantMap{{"status", "active"}};
        QTest::newRow("disable") << "disable" << QVariantMap{{"status", "disabled"}};
        // Revocations never gain view: the map is what the editor showed taken away.
        QTest::newRow("permissions") << "permissions"
                                     << QVariantMap{{"permissions", QVariantMap{{"/billing", QVariantList{"view", "update"}}}},
                                                    {"customPermissions", QVariantMap{{"/billing", QVariantList{"view", "update"}}}},
                                                    {"revokedPermissions", QVariantMap{{"/products", QVariantList{"update"}}}},
                                                    {"permissionMode", "role_plus_custom"}};
    }
    void changesSendTheirFields()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantMap, fields);
        store().signInToStore1();
        QCoro::Task<> task = change(operation);
        awaitTask(std::move(task));
        QCOMPARE(m_functions.sent.size(), 1);
        QCOMPARE(m_functions.sent.first().name, QStringLiteral("updateMember"));
        QCOMPARE(m_functions.sent.first().data.value("memberId").toString(), QStringLiteral("m1"));
        QCOMPARE(m_functions.sent.first().data.value("storeId").toString(), QStringLiteral("store1"));
        // Compares the nested map as a whole, so a role or status change that also sent some other
        // field would fail.
        QCOMPARE(m_functions.sent.first().data.value("fields").toMap(), fields);
    }

    // The recorder is not cleared between the three steps, so a size that stays at 1 means the
    // second and third calls sent nothing.
    void theOwnerIsRegisteredOnlyWhenTheirRecordIsMissing()
    {
        store().signInToStore1();
        m_functions.reply = {{"created", true}};
        awaitTask(service().ensureOwnerMember());
        QCOMPARE(m_functions.sent.size(), 1);
        QCOMPARE(m_functions.sent.first().name, QStringLiteral("ensureOwnerMember"));
        QCOMPARE(m_functions.sent.first().data, (QVariantMap{{"storeId", "store1"}}));

        // With the owner's record in place the same call has nothing left to do.
        seedMember(member("owner1", "Owner", StoreRole::owner));
        awaitTask(service().ensureOwnerMember());
        QCOMPARE(m_functions.sent.size(), 1);

        // Shows that a missing record is not enough by itself: the one signed in must also be the
        // owner.
        store().signInToStore1("member9");   // no record, and not the owner
        awaitTask(service().ensureOwnerMember());
        QCOMPARE(m_functions.sent.size(), 1);
    }

    // Names sort by character code, not alphabetically without case: "adam" comes after "Zoe"
    // because capital letters have lower codes than small ones. The disabled Meera stays in the
    // full list and drops out of the active one.
    void theStreamsListTheActiveStoresMembers()
    {
        store().signInToStore1();
        store().publishKeys();
        seedMember(member("a", "adam"));
        seedMember(member("z", "Zoe"));
        seedMember(member("m", "Meera", StoreRole::cashier, MemberStatus::disabled));
        seedMember(member("x", "Elsewhere"), "store2");
        SnapshotRecorder<QList<StoreMember>> all(store().context().services().get<const MemberReads>().membersStream());
        QVERIFY(all.waitForValues(1));
        QCOMPARE(namesOf(all.values().last()), (QStringList{"Meera", "Zoe", "adam"}));
        SnapshotRecorder<QList<StoreMember>> active(store().context().services().get<const MemberReads>().activeMembersStream());
        QVERIFY(active.waitForValues(1));
        QCOMPARE(namesOf(active.values().last()), (QStringList{"Zoe", "adam"}));

        // The providers follow another store when one is chosen.
        ProviderHandle<MembersStreamProvider> provider = store().context().providers().watch<MembersStreamProvider>();
        QVERIFY(QTest::qWaitFor([&] { return provider->hasValue(); }));
        // Adam, Zoe and the disabled Meera; the member of store2 is not counted.
        QCOMPARE(provider->value().size(), 3);
        store().context().activeStore().setChosenStoreId(QStringLiteral("store2"));
        store().publishKeys();
        // The provider may still hold the three members of store1 right after the switch, so
        // having a value is not enough and the wait also asks for the new size.
        QVERIFY(QTest::qWaitFor([&] { return provider->hasValue() && provider->value().size() == 1; }));
        QCOMPARE(provider->value().first().displayName, QStringLiteral("Elsewhere"));
    }

    // The filter keeps the order it is given, as "Asha, Ravi, Meera" is not sorted. The text is
    // matched against name and address without regard to case. In the last row Asha matches the
    // text but is no cashier, so both conditions have to hold.
    void theFiltersNarrowTheListByRoleThenByText_data()
    {
        QTest::addColumn<int>("role");   // -1: every role
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << -1 << "" << QStringList{"Asha", "Ravi", "Meera"};
        QTest::newRow("cashiers") << int(StoreRole::cashier) << "" << QStringList{"Ravi", "Meera"};
        QTest::newRow("nobody of the role") << int(StoreRole::manager) << "" << QStringList{};
        QTest::newRow("by name, any case") << -1 << "RAV" << QStringList{"Ravi"};
        QTest::newRow("by e-mail") << -1 << "meera@" << QStringList{"Meera"};
        QTest::newRow("role then text") << int(StoreRole::cashier) << "asha" << QStringList{};
    }
    void theFiltersNarrowTheListByRoleThenByText()
    {
        QFETCH(int, role);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        const QList<StoreMember> members{member("asha", "Asha"), member("ravi", "Ravi", StoreRole::cashier),
                                         member("meera", "Meera", StoreRole::cashier)};
        // A plain int column can't hold "no role", so -1 is turned into an empty optional here and
        // other values are cast back to the role.
        const std::optional<StoreRole> chosen = role < 0 ? std::nullopt : std::optional<StoreRole>(StoreRole(role));
        QCOMPARE(namesOf(FilteredMembersProvider::filtered(members, chosen, query)), shown);
    }

    // Follows one member through invitation, role change, revocation and removal. The member
    // document and the staff document share one id, so a change of role or a removal must show in
    // both, or the two would drift apart.
    void duringADemoChangesGoThroughTheStaffLinks()
    {
        store().signInToStore1();
        // The database enters the demo before the providers' generation advances, and the service
        // is fetched after both steps.
        store().context().database().beginDemo();
        store().context().providers().advanceDemoGeneration();
        const MemberService::Invitation invitation = awaitTask(service().inviteMember("cook@demo.in", "Cook", "ignored", "Chef"));
        // The PIN is an optional that is empty outside a demo. It is checked first because the
        // next line dereferences it.
        QVERIFY(invitation.demoPin);
        QCOMPARE(invitation.demoPin->size(), 4);
        // The documents are read straight from the demo database, so the checks don't depend on
        // the service's own view of what it wrote.
        const Database demo(store().context().database().demoDatabase());
        const QString memberPath = "users/demo_restaurant/members/" + invitation.member.uid;
        const QString staffPath = "users/demo_restaurant/staff/" + invitation.member.uid;
        QVERIFY(awaitTask(demo.doc(memberPath).get()).exists());
        QVERIFY(awaitTask(demo.doc(staffPath).get()).exists());

        awaitTask(service().updateRole(invitation.member.uid, StoreRole::cashier));
        QCOMPARE(awaitTask(demo.doc(memberPath).get()).get("role").toString(), QStringLiteral("cashier"));
        QCOMPARE(awaitTask(demo.doc(staffPath).get()).get("role").toString(), QStringLiteral("cashier"));

        // Revocations are saved as shown in a demo too: without view added.
        const PermissionMap revoked{{"/billing", {"update"}}};
        // An empty custom map keeps the revocation on its own: update goes in and update alone
        // must be stored, as an added view would take away more than was asked.
        awaitTask(service().updatePermissionConfig(invitation.member.uid, PermissionMap(), PermissionMode::rolePlusCustom, revoked));
        QCOMPARE(awaitTask(demo.doc(memberPath).get()).get("revokedPermissions").toMap(),
                 (QVariantMap{{"/billing", QVariantList{"update"}}}));

        awaitTask(service().removeMember(invitation.member.uid));
        QVERIFY(!awaitTask(demo.doc(memberPath).get()).exists());
        QVERIFY(!awaitTask(demo.doc(staffPath).get()).exists());
        // Checked once at the end, this covers the four operations above: none of them called a
        // cloud function.
        QVERIFY(m_functions.sent.isEmpty());
    }
};

// Needs an event loop for the awaited tasks and timed waits, but no GUI, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestMemberService)
#include "tst_member_service.moc"
