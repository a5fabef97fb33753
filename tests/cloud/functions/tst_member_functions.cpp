/*
 * Starts one local cloud in a temporary folder, signs up an owner with a shop, and then drives the
 * member functions through a signed-in client while reading the document store directly to see
 * what each call really wrote. All tests share that cloud, its store and the owner, so each works
 * on fresh addresses or on documents of its own. Refused calls are checked twice, by the error
 * returned and by the documents or accounts that must not have changed. Setup has to run first,
 * because the helpers need the started cloud and a test-only function registered there.
 */
#include "store_member_rights.h"

#include "core/utils/store_slugs.h"
#include "core/utils/string_hash.h"
#include "features/permissions/services/permission_center.h"
#include "functions/function_error.h"
#include "identity/identity_admin.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/cloud_call_client.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Reply = CloudCallClient::Reply;
using User = CloudCallClient::SignedIn;

// The shop most tests work in. Its documents stay from one test to the next, so a test should
// count only what belongs to its own address or member id.
const QString storeId = QStringLiteral("hotel_spice");
}

// The member functions of the local cloud over loopback HTTP, judged by the app's permission
// centre: invitations, member changes and removals, the owner's record and accepting invitations.
class TestMemberFunctions : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // The cloud is built from this folder's path and the clock, and the caller from the cloud.
    // Members are destroyed in reverse order, so caller and cloud are gone before the folder is
    // deleted; keep the declarations in this order.
    QTemporaryDir m_folder;
    std::unique_ptr<LocalCloud> m_cloud;
    std::unique_ptr<CloudCallClient> m_caller;
    User m_owner;
    // Only ever counts up, so addresses and store names built from it do not repeat within a run.
    int m_counter = 0;

    LocalCloud& cloud() { return *m_cloud; }
    CloudCallClient& caller() { return *m_caller; }

    // Takes the data by value, so adding the store id leaves the object the test passed in
    // unchanged. Functions that go by the caller's address instead of a store are called through
    // caller() directly.
    Reply call(const QString& name, QJsonObject data, const std::optional<QString>& token)
    {
        // Tests for the key and not for a value, so a test can pass an empty storeId on purpose
        // and have it sent as it is.
        if (!data.contains("storeId"))
            data.insert("storeId", storeId);
        return caller().call(name, data, token);
    }

    QString newEmail(const QString& stem = QStringLiteral("cook"))
    {
        return QStringLiteral("%1%2@example.com").arg(stem).arg(++m_counter);
    }

    // The returned token was issued before the address was verified. Tests go on using it, so they
    // rely on verification being looked up at the time of the call. Needs testVerifyEmail, which
    // initTestCase registers.
    User verifiedAccount()
    {
        const User account = caller().signUp(newEmail());
        caller().call("testVerifyEmail", {{"uid", account.uid}});
        return account;
    }

    // Reads straight from the store, past the functions and their rights. A missing document gives
    // nullopt, which lets QVERIFY(!stored(...)) check that something was removed or never written.
    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // Matches one field by equality. Addresses are stored trimmed and in lower case, so pass them
    // in that form.
    QList<StoredDocument> query(const QString& path, const QString& field, const QString& value)
    {
        QuerySpec spec;
        spec.path = path;
        spec.filters = {FieldFilter{FieldPath(field), FilterOperator::IsEqualTo, value}};
        return awaitTask(cloud().store()->runQuery(spec));
    }

    // Writes without going through a member function, so a test can set up states the functions
    // would refuse, such as an owner's record or an invitation with a field left out.
    void put(const QString& path, const QVariantMap& data)
    {
        CommitRequest request;
        request.writes = {WriteOperation::set(path, data, {})};
        awaitTask(cloud().store()->commit(request));
    }

    // Every e-mail in the outbox to the address, oldest first.
    QStringList mailsTo(const QString& email)
    {
        QStringList mails;
        QDir outbox(cloud().outboxFolder());
        // QDir::Time sorts newest first, so Reversed is what makes the list run from oldest to
        // newest.
        for (const QString& name : outbox.entryList({"*.eml"}, QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile file(outbox.filePath(name));
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains("To: " + email))
                mails.append(text);
        }
        return mails;
    }

    // An active member with only what every new member starts with.
    User minimalMember()
    {
        // The record is stored under the account's uid, which is how the member is tied to the
        // token they call with. It holds no right on /members, so calls that change members must
        // be refused.
        const User member = verifiedAccount();
        put(QStringLiteral("users/%1/members/%2").arg(storeId, member.uid),
            {{"email", member.email}, {"displayName", "Kiran"}, {"role", "custom"}, {"status", "active"},
             {"permissionMode", "custom_only"},
             {"customPermissions", QVariantMap{{"/my-attendance", QStringList{"view", "create"}}}}});
        return member;
    }

private slots:
    // Qt Test runs this once before the first test. The order matters: the test function is added
    // before the cloud starts, the client needs the cloud, the owner account needs the client, and
    // the shop document needs the owner's uid.
    void initTestCase()
    {
        m_cloud = std::make_unique<LocalCloud>(
            LocalCloud::Options{m_folder.path(), 0, QStringLiteral("asia-south1"), QStringLiteral("quelmo-local"), {},
                                {}, {}, {}, storeMemberRights, storeMemberRules()},
            m_clock);
        // Stands in for following the link in a verification mail. The call is taken by value so
        // that it lives in the coroutine's frame, and the lambda captures nothing that could go
        // away while the task is suspended.
        cloud().functions().add({"testVerifyEmail", {}, {}}, [](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
            co_return authority.identity.setEmailVerified(call.data.toObject().value("uid").toString(), true);
        });
        cloud().start();
        m_caller = std::make_unique<CloudCallClient>(cloud());
        m_owner = verifiedAccount();
        // The ownerUid here is what makes the account the owner. No member record is written for
        // them, and their first invitations must succeed without one.
        put("users/" + storeId, {{"shopName", "Spice & Co."}, {"ownerUid", m_owner.uid}, {"status", "active"}});
    }

    void emailHashes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("hash");
        QTest::newRow("abc") << "abc" << 756227931u;
        QTest::newRow("empty gives 1") << "" << 1u;
        QTest::newRow("one letter") << "a" << 170824770u;
        QTest::newRow("an address") << "ravi.k@example.com" << 311191161u;
        QTest::newRow("outside Latin") << QStringLiteral("राम") << 300073571u;
    }
    void emailHashes()
    {
        QFETCH(QString, text);
        QFETCH(quint32, hash);
        QCOMPARE(stringHash30(text), hash);
    }

    // Each character that is not kept becomes its own dash, with no merging or trimming. In "Spice
    // & Co." the space, ampersand and space give three dashes and the full stop a fourth, so both
    // texts are 11 characters long.
    void invitationSlugs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("the default name") << "Hotel" << "hotel";
        QTest::newRow("a dash for each character") << "Spice & Co." << "spice---co-";
    }
    void invitationSlugs()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(invitationSlug(name), slug);
    }

    // With a password and an address that has no account yet, the function creates the account
    // itself. There is nothing left to accept, so the member is active at once under the new
    // account's uid.
    void anInvitationWithANewPasswordMakesAnActiveMemberAndTheirListEntry()
    {
        const QString email = newEmail("asha");
        const Reply reply = call("inviteMember", {{"email", email}, {"displayName", "Asha"}, {"password", "tandoor-9"},
                                                  {"customRoleName", "Chef"}}, m_owner.idToken);
        QCOMPARE(reply.status, 200);
        const QString uid = reply.result().value("memberId").toString();
        QCOMPARE(reply.result().value("status").toString(), QStringLiteral("active"));
        // Signing in proves that the account exists with the chosen password, and the uid check
        // below that the member record belongs to it.
        const std::optional<User> signedIn = caller().signIn(email, "tandoor-9");
        QVERIFY(signedIn);
        QCOMPARE(signedIn->uid, uid);

        const std::optional<QVariantMap> member = stored(QStringLiteral("users/%1/members/%2").arg(storeId, uid));
        QVERIFY(member);
        QCOMPARE(member->value("status").toString(), QStringLiteral("active"));
        QCOMPARE(member->value("role").toString(), QStringLiteral("custom"));
        QCOMPARE(member->value("customRoleName").toString(), QStringLiteral("Chef"));
        QCOMPARE(member->value("invitedBy").toString(), m_owner.uid);
        QCOMPARE(member->value("permissionMode").toString(), QStringLiteral("custom_only"));
        // Held in a named variable because the commas inside the braces would otherwise split the
        // macro's arguments. These are the same starting rights that minimalMember writes.
        const QVariantMap minimal{{"/my-attendance", QVariantList{"view", "create"}}};
        QCOMPARE(member->value("customPermissions").toMap(), minimal);
        const std::optional<QVariantMap> entry = stored(QStringLiteral("user_hotels/%1/hotels/%2").arg(uid, storeId));
        QVERIFY(entry);
        QCOMPARE(entry->value("name").toString(), QStringLiteral("Spice & Co."));
        QCOMPARE(entry->value("slug").toString(), QStringLiteral("spice---co-"));
        QCOMPARE(entry->value("customRoleName").toString(), QStringLiteral("Chef"));
        // A pending invitation would be wrong here, since the member is already active.
        QVERIFY(query("pending_member_invites", "email", email).isEmpty());

        // The mail names the shop and who invited, never the password.
        const QStringList mails = mailsTo(email);
        // The address is new in this test, so exactly one mail shows that the invitation was sent
        // and not sent twice.
        QCOMPARE(mails.size(), 1);
        QVERIFY(mails.first().contains("Spice & Co."));
        QVERIFY(mails.first().contains(m_owner.email));
        QVERIFY(!mails.first().contains("tandoor-9"));
    }

    // An address that already has an account cannot be joined on the inviter's word alone. The
    // record gets an id starting with existing_ plus the hash of the address, not the account's
    // uid, and stays invited until the account holder accepts.
    void anAddressWithAnAccountBecomesAnInvitedPlaceholderWithAnInvitation()
    {
        const User existing = caller().signUp(newEmail("meera"));
        const Reply reply = call("inviteMember", {{"email", existing.email}, {"displayName", "Meera"}, {"password", "another-1"}},
                                 m_owner.idToken);
        QCOMPARE(reply.status, 200);
        const QString id = "existing_" + QString::number(stringHash30(existing.email));
        QCOMPARE(reply.result().value("memberId").toString(), id);
        QCOMPARE(stored(QStringLiteral("users/%1/members/%2").arg(storeId, id))->value("status").toString(),
                 QStringLiteral("invited"));
        // The password in the call must be ignored, or an inviter could replace the one on
        // somebody else's account.
        QVERIFY(!caller().signIn(existing.email, "another-1"));   // the account kept its password
        const QList<StoredDocument> invites = query("pending_member_invites", "email", existing.email);
        QCOMPARE(invites.size(), 1);
        QCOMPARE(invites.first().data.value("storeId").toString(), storeId);
        QCOMPARE(invites.first().data.value("ownerId").toString(), m_owner.uid);
        QCOMPARE(invites.first().data.value("shopName").toString(), QStringLiteral("Spice & Co."));
    }

    void anInvitationWithoutPasswordIsKeptLowerCasedAndReplacedWhenRepeated()
    {
        const QString typed = QStringLiteral("  Ravi.K%1@Example.COM ").arg(++m_counter);
        const QString email = typed.trimmed().toLower();
        QCOMPARE(call("inviteMember", {{"email", typed}, {"displayName", "Ravi"}}, m_owner.idToken).status, 200);
        const QString id = "invite_" + QString::number(stringHash30(email));
        const QString path = QStringLiteral("users/%1/members/%2").arg(storeId, id);
        QCOMPARE(stored(path)->value("email").toString(), email);
        QCOMPARE(stored(path)->value("status").toString(), QStringLiteral("invited"));
        QCOMPARE(query("pending_member_invites", "email", email).size(), 1);

        // Upper case this time, yet it is normalised to the same address and so to the same hash
        // and id. The second call therefore overwrites the first placeholder, and the member query
        // below still finds one document.
        const Reply again = call("inviteMember", {{"email", email.toUpper()}, {"displayName", "Ravi Kumar"}}, m_owner.idToken);
        QCOMPARE(again.result().value("memberId").toString(), id);
        QCOMPARE(stored(path)->value("displayName").toString(), QStringLiteral("Ravi Kumar"));
        QCOMPARE(query(QStringLiteral("users/%1/members").arg(storeId), "email", email).size(), 1);
    }

    // The store id has to be checked before the account is created. In the other order a failed
    // call would leave behind an account that belongs to no shop and blocks the address.
    void anInvitationWithoutAStoreMakesNoAccount()
    {
        const QString email = newEmail("nostore");
        const Reply reply = call("inviteMember", {{"storeId", ""}, {"email", email}, {"password", "secret-9"}}, m_owner.idToken);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        QVERIFY(!caller().signIn(email, "secret-9"));
        // Has to come last, because this sign-up itself takes the address.
        QVERIFY(!caller().signUp(email).uid.isEmpty());   // the address is still free
    }

    // The owner makes both calls, so rights are not the reason for the refusal. The account is
    // refused by the identity side, and this has to happen before the member record is written.
    void identityRefusalsComeBackByTheirCodeAndWriteNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::newRow("weak password") << "weak@example.com" << "12345" << "auth/weak-password";
        QTest::newRow("invalid e-mail") << "not-an-address" << "secret-1" << "auth/invalid-email";
    }
    void identityRefusalsComeBackByTheirCodeAndWriteNothing()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        const Reply reply = call("inviteMember", {{"email", email}, {"password", password}}, m_owner.idToken);
        QCOMPARE(reply.errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        // The status is the same for both rows, so only the code in front of the colon tells the
        // client which refusal it was.
        QVERIFY2(reply.errorMessage().startsWith(code + ":"), qPrintable(reply.errorMessage()));
        QVERIFY(query(QStringLiteral("users/%1/members").arg(storeId), "email", email).isEmpty());
    }

    void aMemberWithoutTheRightsIsRefusedAndNothingChanges()
    {
        const User member = minimalMember();
        const QString memberPath = QStringLiteral("users/%1/members/%2").arg(storeId, member.uid);
        const QString ownerPath = QStringLiteral("users/%1/members/%2").arg(storeId, m_owner.uid);
        // Gives the removal below a real target, so that a refusal can be told from a missing
        // record and the record can be seen to survive.
        put(ownerPath, {{"email", m_owner.email}, {"displayName", "Owner"}, {"role", "owner"}, {"status", "active"}});
        const QString invited = newEmail("friend");

        const Reply invite = call("inviteMember", {{"email", invited}, {"password", "secret-1"}}, member.idToken);
        QCOMPARE(invite.status, 403);
        QCOMPARE(invite.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        // Compared with the permission centre's own text, so the cloud and the app must word a
        // refusal alike. Inviting needs the create action on /members, changing needs update and
        // removing needs delete.
        QCOMPARE(invite.errorMessage(), PermissionCenter::deniedActionMessage("/members", PermissionAction::create));
        QVERIFY(!caller().signIn(invited, "secret-1"));

        // Aimed at the caller's own record: a member must not be able to raise their own role.
        const QJsonObject makeManager{{"memberId", member.uid}, {"fields", QJsonObject{{"role", "manager"}}}};
        const Reply update = call("updateMember", makeManager, member.idToken);
        QCOMPARE(update.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(update.errorMessage(), PermissionCenter::deniedActionMessage("/members", PermissionAction::update));
        QCOMPARE(stored(memberPath)->value("role").toString(), QStringLiteral("custom"));

        const Reply remove = call("removeMember", {{"memberId", m_owner.uid}}, member.idToken);
        QCOMPARE(remove.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(remove.errorMessage(), PermissionCenter::deniedActionMessage("/members", PermissionAction::delete_));
        QVERIFY(stored(ownerPath));

        // The same data serves all four functions although it does not fit each of them;
        // inviteMember, for one, gets no e-mail. The answer must still be 401, so the token is
        // checked before the arguments.
        for (const QString& name : {"inviteMember", "updateMember", "removeMember", "ensureOwnerMember"}) {
            const Reply anonymous = call(name, makeManager, std::nullopt);
            QCOMPARE(anonymous.status, 401);
            QCOMPARE(anonymous.errorStatus(), QStringLiteral("UNAUTHENTICATED"));
        }
        QCOMPARE(stored(memberPath)->value("role").toString(), QStringLiteral("custom"));
    }

    // Rights on /members are enough without being the owner, but each action counts by itself:
    // this member may create and not update.
    void aMemberWhoseRightsHoldTheActionMayChangeMembers()
    {
        const User lead = verifiedAccount();
        put(QStringLiteral("users/%1/members/%2").arg(storeId, lead.uid),
            {{"email", lead.email}, {"displayName", "Lead"}, {"role", "custom"}, {"status", "active"},
             {"permissionMode", "custom_only"},
             {"customPermissions", QVariantMap{{"/members", QStringList{"view", "create"}}}}});
        const QString email = newEmail("helper");
        QCOMPARE(call("inviteMember", {{"email", email}}, lead.idToken).status, 200);
        const QString id = "invite_" + QString::number(stringHash30(email));
        // The target is the placeholder just created, so the refusal is about the missing right
        // and not about a missing member.
        const Reply update = call("updateMember", {{"memberId", id}, {"fields", QJsonObject{{"role", "cashier"}}}}, lead.idToken);
        QCOMPARE(update.errorStatus(), QStringLiteral("PERMISSION_DENIED"));   // no update right

        // The permissions stay as they were and only the status becomes disabled. The same token
        // is then refused, so rights must be read from the current record on each call.
        put(QStringLiteral("users/%1/members/%2").arg(storeId, lead.uid),
            {{"email", lead.email}, {"role", "custom"}, {"status", "disabled"}, {"permissionMode", "custom_only"},
             {"customPermissions", QVariantMap{{"/members", QStringList{"view", "create"}}}}});
        QCOMPARE(call("inviteMember", {{"email", newEmail()}}, lead.idToken).errorStatus(), QStringLiteral("PERMISSION_DENIED"));
    }

    // An empty status stands for success, since a successful reply has an empty error status. The
    // owner role is a known role that may not be given out, hence PERMISSION_DENIED, while a role
    // nobody knows is an INVALID_ARGUMENT.
    void theOwnerChangesRoleStatusAndPermissionsButNeverTheOwnersRecord_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("status");
        QTest::newRow("role") << QJsonObject{{"role", "cashier"}} << "";
        QTest::newRow("status") << QJsonObject{{"status", "disabled"}} << "";
        QTest::newRow("maps and mode")
            << QJsonObject{{"permissionMode", "role_plus_custom"},
                           {"customPermissions", QJsonObject{{"/billing", QJsonArray{"view", "create"}}}},
                           {"revokedPermissions", QJsonObject{{"/orders", QJsonArray{"delete"}}}}}
            << "";
        QTest::newRow("the owner role") << QJsonObject{{"role", "owner"}} << "PERMISSION_DENIED";
        QTest::newRow("an unknown role") << QJsonObject{{"role", "chef"}} << "INVALID_ARGUMENT";
        QTest::newRow("an unknown action") << QJsonObject{{"permissions", QJsonObject{{"/billing", QJsonArray{"fly"}}}}}
                                           << "INVALID_ARGUMENT";
        QTest::newRow("another field") << QJsonObject{{"email", "x@example.com"}} << "INVALID_ARGUMENT";
        // An update that names no field is refused, not treated as a success that changes nothing.
        QTest::newRow("nothing") << QJsonObject{} << "INVALID_ARGUMENT";
    }
    void theOwnerChangesRoleStatusAndPermissionsButNeverTheOwnersRecord()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, status);
        const User member = minimalMember();
        const QString path = QStringLiteral("users/%1/members/%2").arg(storeId, member.uid);
        const QVariantMap before = *stored(path);
        const Reply reply = call("updateMember", {{"memberId", member.uid}, {"fields", fields}}, m_owner.idToken);
        QCOMPARE(reply.errorStatus(), status);
        // Refused rows keep this copy as it is, so even a partly applied update would show.
        // Comparing whole maps also means the function may not add fields of its own.
        QVariantMap expected = before;
        if (status.isEmpty()) {
            // Each field replaces the stored value as a whole. In the row with maps,
            // customPermissions ends up with /billing alone, and the /my-attendance entry from
            // minimalMember is gone.
            for (auto field = fields.begin(); field != fields.end(); ++field)
                expected.insert(field.key(), field.value().toVariant());
        }
        QCOMPARE(*stored(path), expected);

        // The owner's record is not the member functions' to change, whoever asks.
        put(QStringLiteral("users/%1/members/%2").arg(storeId, m_owner.uid),
            {{"email", m_owner.email}, {"role", "owner"}, {"status", "active"}});
        // The caller is the owner with every right needed, so this refusal comes from the target
        // of the call and not from the caller.
        const Reply owner = call("updateMember", {{"memberId", m_owner.uid}, {"fields", QJsonObject{{"status", "disabled"}}}},
                                 m_owner.idToken);
        QCOMPARE(owner.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(call("removeMember", {{"memberId", m_owner.uid}}, m_owner.idToken).errorStatus(),
                 QStringLiteral("PERMISSION_DENIED"));
    }

    // Covers both kinds of member. An active one has a list entry under their own uid, while a
    // placeholder has no account but a pending invitation found by its address. Left behind,
    // either would still point to a shop the person no longer belongs to.
    void removingAMemberTakesTheirListEntryAndInvitationsToo()
    {
        const QString email = newEmail("leaving");
        const Reply invited = call("inviteMember", {{"email", email}, {"password", "secret-7"}}, m_owner.idToken);
        const QString uid = invited.result().value("memberId").toString();
        // Makes sure the entry exists first, otherwise its absence after the removal would prove
        // nothing.
        QVERIFY(stored(QStringLiteral("user_hotels/%1/hotels/%2").arg(uid, storeId)));
        QCOMPARE(call("removeMember", {{"memberId", uid}}, m_owner.idToken).status, 200);
        QVERIFY(!stored(QStringLiteral("users/%1/members/%2").arg(storeId, uid)));
        QVERIFY(!stored(QStringLiteral("user_hotels/%1/hotels/%2").arg(uid, storeId)));

        const QString placeholderEmail = newEmail("placeholder");
        call("inviteMember", {{"email", placeholderEmail}}, m_owner.idToken);
        QCOMPARE(query("pending_member_invites", "email", placeholderEmail).size(), 1);
        const QString id = "invite_" + QString::number(stringHash30(placeholderEmail));
        QCOMPARE(call("removeMember", {{"memberId", id}}, m_owner.idToken).status, 200);
        QVERIFY(query("pending_member_invites", "email", placeholderEmail).isEmpty());
        // A second removal is reported as NOT_FOUND and does not pass silently as done.
        QCOMPARE(call("removeMember", {{"memberId", id}}, m_owner.idToken).errorStatus(), QStringLiteral("NOT_FOUND"));
    }

    // Uses a shop and owner of its own, because other tests write an owner's record into the
    // shared shop and created would then no longer be true on the first call.
    void onlyTheOwnerRegistersAsOwnerMemberAndOnlyOnce()
    {
        const User owner = verifiedAccount();
        const QString ownStore = "hotel_own" + QString::number(++m_counter);
        put("users/" + ownStore, {{"shopName", "Own"}, {"ownerUid", owner.uid}});
        const Reply first = call("ensureOwnerMember", {{"storeId", ownStore}}, owner.idToken);
        QCOMPARE(first.result().value("created").toBool(), true);
        const std::optional<QVariantMap> member = stored(QStringLiteral("users/%1/members/%2").arg(ownStore, owner.uid));
        QCOMPARE(member->value("role").toString(), QStringLiteral("owner"));
        QCOMPARE(member->value("displayName").toString(), QStringLiteral("Owner"));
        QCOMPARE(member->value("email").toString(), owner.email);
        // Repeating the call is not an error; created is false because the record already exists.
        // A client may therefore call it again without checking first.
        QCOMPARE(call("ensureOwnerMember", {{"storeId", ownStore}}, owner.idToken).result().value("created").toBool(), false);

        const User other = verifiedAccount();
        // This account is verified and signed in, but its uid is not the shop's ownerUid.
        QCOMPARE(call("ensureOwnerMember", {{"storeId", ownStore}}, other.idToken).errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QVERIFY(!stored(QStringLiteral("users/%1/members/%2").arg(ownStore, other.uid)));
    }

    // Follows one invitation all the way: invited, given rights, refused while the address is
    // unverified, accepted, then tried again. The steps build on each other, so their order cannot
    // change.
    void anInvitationIsAcceptedOnceAndOnlyByAVerifiedAddress()
    {
        const QString email = newEmail("newcomer");
        QCOMPARE(call("inviteMember", {{"email", email.toUpper()}, {"customRoleName", "Host"}}, m_owner.idToken).status, 200);
        const QString placeholder = "invite_" + QString::number(stringHash30(email));
        // The owner set rights on the placeholder before it was accepted; they carry over.
        const QJsonObject rights{{"memberId", placeholder},
                                 {"fields", QJsonObject{{"customPermissions", QJsonObject{{"/billing", QJsonArray{"view", "create"}}}}}}};
        QCOMPARE(call("updateMember", rights, m_owner.idToken).status, 200);
        // The document id is the last part of the path, so pending_member_invites/abc gives abc.
        const QString inviteId = query("pending_member_invites", "email", email).first().path.section('/', -1);

        // Anyone can sign up with an address they do not own, so having the account is not enough.
        // The refusal must leave the invitation in place for the later, verified attempt.
        const User unverified = caller().signUp(email);
        const Reply refused = caller().call("acceptMemberInvites", {}, unverified.idToken);
        QCOMPARE(refused.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QVERIFY(stored("pending_member_invites/" + inviteId));
        QVERIFY(!stored(QStringLiteral("users/%1/members/%2").arg(storeId, unverified.uid)));

        caller().call("testVerifyEmail", {{"uid", unverified.uid}});
        // Still the token from the sign-up. It is accepted now because the account has been
        // verified in the meantime.
        const Reply accepted = caller().call("acceptMemberInvites", {{"inviteId", inviteId}}, unverified.idToken);
        QCOMPARE(accepted.status, 200);
        QCOMPARE(accepted.result().value("invites").toInt(), 1);
        const std::optional<QVariantMap> member = stored(QStringLiteral("users/%1/members/%2").arg(storeId, unverified.uid));
        QVERIFY(member);
        QCOMPARE(member->value("status").toString(), QStringLiteral("active"));
        QCOMPARE(member->value("role").toString(), QStringLiteral("custom"));
        QCOMPARE(member->value("customRoleName").toString(), QStringLiteral("Host"));
        // Only the rights set on the placeholder remain, without the usual starting ones. The
        // extra parentheses keep the macro from splitting the map at its commas.
        QCOMPARE(member->value("customPermissions").toMap(), (QVariantMap{{"/billing", QVariantList{"view", "create"}}}));
        QVERIFY(stored(QStringLiteral("user_hotels/%1/hotels/%2").arg(unverified.uid, storeId)));
        // The member now lives under the account's uid, so the placeholder and the invitation must
        // both go, or the person would be listed twice and could accept again.
        QVERIFY(!stored(QStringLiteral("users/%1/members/%2").arg(storeId, placeholder)));
        QVERIFY(!stored("pending_member_invites/" + inviteId));

        const QVariantMap after = *member;
        // Naming a used invitation is an error with its own message, whereas a call without an
        // inviteId and with nothing waiting simply answers zero.
        const Reply again = caller().call("acceptMemberInvites", {{"inviteId", inviteId}}, unverified.idToken);
        QCOMPARE(again.errorStatus(), QStringLiteral("FAILED_PRECONDITION"));
        QCOMPARE(again.errorMessage(), QStringLiteral("This invitation has already been used."));
        QCOMPARE(*stored(QStringLiteral("users/%1/members/%2").arg(storeId, unverified.uid)), after);
    }

    // The stranger's address is verified and the invitation id is right, so the only thing left to
    // refuse is that the two addresses differ. Knowing an id must not be enough to join.
    void anInvitationForAnotherAddressIsNotAccepted()
    {
        const QString email = newEmail("intended");
        call("inviteMember", {{"email", email}}, m_owner.idToken);
        const QString inviteId = query("pending_member_invites", "email", email).first().path.section('/', -1);
        const User stranger = verifiedAccount();
        const Reply reply = caller().call("acceptMemberInvites", {{"inviteId", inviteId}}, stranger.idToken);
        QCOMPARE(reply.errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QVERIFY(stored("pending_member_invites/" + inviteId));
        QVERIFY(!stored(QStringLiteral("users/%1/members/%2").arg(storeId, stranger.uid)));
    }

    // Accepting works in two steps: first the pending invitations to the caller's address, then
    // placeholders in member lists that no invitation led to. Shop o1 is set up for the first step
    // and s5 for the second.
    void acceptingMakesTheCallersInvitationsAndPlaceholdersMemberships()
    {
        const User invitee = verifiedAccount();
        const User stranger = verifiedAccount();
        // The storeId is empty, so the ownerId takes its place and the membership is expected
        // under users/o1. That shop has no document, which leaves the invitation's own shopName as
        // the source of the name and slug.
        put("pending_member_invites/i1", {{"email", invitee.email}, {"ownerId", "o1"}, {"storeId", ""},
                                          {"shopName", "Grand Palace, Main St."}, {"role", "manager"},
                                          {"customRoleName", "Floor Lead"}});
        put("pending_member_invites/i2", {{"email", stranger.email}, {"ownerId", "o2"}});
        // Belongs to the same shop as the invitation, so the first step clears it away. That is
        // why o1 does not appear among the placeholders in the reply.
        put("users/o1/members/invite_x", {{"email", invitee.email}, {"role", "manager"}});
        put("users/s5", {{"shopName", "Second Shop"}, {"ownerUid", "o5"}});
        put("users/s5/members/existing_y", {{"email", invitee.email}, {"role", "cashier"}, {"displayName", "Asha"}});

        // Without a token there is no address to go by. The call must also change nothing, because
        // the next one still expects to find everything.
        QCOMPARE(caller().call("acceptMemberInvites", {}).status, 401);
        const Reply done = caller().call("acceptMemberInvites", {}, invitee.idToken);
        QCOMPARE(done.status, 200);
        QCOMPARE(done.result().value("invites").toInt(), 1);
        QCOMPARE(done.result().value("placeholders").toArray(), QJsonArray{"s5"});
        QVERIFY(!done.result().contains("invitesError"));
        QVERIFY(!done.result().contains("placeholdersError"));

        const std::optional<QVariantMap> listed = stored(QStringLiteral("user_hotels/%1/hotels/o1").arg(invitee.uid));
        QVERIFY(listed);
        // The comma and the space after it become two dashes, and the closing full stop becomes
        // the last one.
        QCOMPARE(listed->value("slug").toString(), QStringLiteral("grand-palace--main-st-"));
        QCOMPARE(listed->value("role").toString(), QStringLiteral("manager"));
        QCOMPARE(listed->value("customRoleName").toString(), QStringLiteral("Floor Lead"));
        const std::optional<QVariantMap> member = stored(QStringLiteral("users/o1/members/%1").arg(invitee.uid));
        QVERIFY(member);
        QCOMPARE(member->value("invitedBy").toString(), QStringLiteral("o1"));
        QCOMPARE(member->value("email").toString(), invitee.email);
        QCOMPARE(member->value("status").toString(), QStringLiteral("active"));
        QVERIFY(!stored("users/o1/members/invite_x"));
        QVERIFY(!stored("pending_member_invites/i1"));
        QVERIFY(stored("pending_member_invites/i2"));   // someone else's

        // The placeholder is copied to a document under the account's uid, with the uid added.
        // Role and display name come along from the old record, and the old one is then removed.
        const std::optional<QVariantMap> copied = stored(QStringLiteral("users/s5/members/%1").arg(invitee.uid));
        QVERIFY(copied);
        QCOMPARE(copied->value("role").toString(), QStringLiteral("cashier"));
        QCOMPARE(copied->value("uid").toString(), invitee.uid);
        QCOMPARE(copied->value("displayName").toString(), QStringLiteral("Asha"));
        QVERIFY(!stored("users/s5/members/existing_y"));
        const std::optional<QVariantMap> second = stored(QStringLiteral("user_hotels/%1/hotels/s5").arg(invitee.uid));
        QVERIFY(second);
        // No invitation gives a name here, so it is taken from the shop's own document.
        QCOMPARE(second->value("name").toString(), QStringLiteral("Second Shop"));
        QCOMPARE(second->value("slug").toString(), QStringLiteral("second-shop"));
        QCOMPARE(second->value("role").toString(), QStringLiteral("cashier"));

        // Nothing is left to resolve.
        const Reply again = caller().call("acceptMemberInvites", {}, invitee.idToken);
        // Repeating the call is harmless: the documents it resolves are gone, so it reports zero
        // and an empty list.
        QCOMPARE(again.result().value("invites").toInt(), 0);
        QCOMPARE(again.result().value("placeholders").toArray(), QJsonArray());
    }

    // A faulty invitation must not cost the caller their other memberships. The call still answers
    // 200, puts the problem in invitesError and goes on to the placeholders.
    void anInvitationWithoutAnOwnerEndsOnlyTheFirstStep()
    {
        const User invitee = verifiedAccount();
        // Has a storeId but no ownerId. The store id alone is not enough: the invitation stays
        // where it is, and no list entry for s6 is made.
        put("pending_member_invites/broken", {{"email", invitee.email}, {"storeId", "s6"}});
        put("users/s7/members/invite_z", {{"email", invitee.email}, {"role", "staff"}});
        const Reply done = caller().call("acceptMemberInvites", {}, invitee.idToken);
        QCOMPARE(done.status, 200);
        QVERIFY(done.result().value("invitesError").toString().contains("has no ownerId"));
        QCOMPARE(done.result().value("placeholders").toArray(), QJsonArray{"s7"});
        QVERIFY(stored("pending_member_invites/broken"));
        QVERIFY(!stored(QStringLiteral("user_hotels/%1/hotels/s6").arg(invitee.uid)));
        // There is no document for shop s7 and so no name to read, which is where the default name
        // Hotel comes in.
        QCOMPARE(stored(QStringLiteral("user_hotels/%1/hotels/s7").arg(invitee.uid))->value("name").toString(),
                 QStringLiteral("Hotel"));
    }
};

// Supplies main() with an event loop but no GUI, so the tests run without a display. The include
// below is needed because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMemberFunctions)
#include "tst_member_functions.moc"
