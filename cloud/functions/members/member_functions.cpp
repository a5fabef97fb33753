/*
 * Invites, changes and removes the members of a store and registers its owner as a member. Each
 * call first settles who is asking, reads that caller's standing in the store and refuses what the
 * standing does not allow; only then does it look at the rest of the data and send its writes as
 * one commit. An invited person gets either a new account with an active membership, or a
 * placeholder record and an invitation that acceptMemberInvites later turns into one. The calls
 * that depend on MemberRules share one read-only copy made at registration.
 */
#include "functions/members/member_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "functions/members/invitation_functions.h"
#include "functions/members/store_standing.h"
#include "identity/account_store.h"
#include "identity/identity_admin.h"
#include "identity/identity_refusal.h"
#include "outbox/outbox.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"
#include "core/utils/identifiers.h"
#include "core/utils/store_slugs.h"
#include "core/utils/string_hash.h"
#include "domain/functions/function_contract.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace {

const QString membersRoute = QStringLiteral("/members");

QVariant memberWriteTime()
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
}

QString memberPath(const QString& storeId, const QString& memberId)
{
    return QStringLiteral("users/%1/members/%2").arg(storeId, memberId);
}

// A slash is refused because the id becomes the last part of a document path: "a/b" would give
// users/s1/members/a/b, which is no longer a member record.
QString requireMemberId(const QJsonValue& data)
{
    const QString id = FunctionInput::text(data, "memberId");
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A member id is required."));
    return id;
}

// The identity service's refusal in the client SDK's form, "auth/<code>", with its own text.
FunctionError identityFailure(const IdentityRefusal& refusal)
{
    const QString message = refusal.message();
    QString code = QStringLiteral("internal-error");
    // Matched by its beginning because the service may add an explanation after the code; the
    // others are compared whole. "INVALID_EMAIL" thus becomes "auth/invalid-email: INVALID_EMAIL",
    // and a code not listed here is reported as "auth/internal-error".
    if (message.startsWith(QLatin1String("WEAK_PASSWORD")))
        code = QStringLiteral("weak-password");
    else if (message == QLatin1String("INVALID_EMAIL") || message == QLatin1String("MISSING_EMAIL"))
        code = QStringLiteral("invalid-email");
    else if (message == QLatin1String("INVALID_PASSWORD") || message == QLatin1String("MISSING_PASSWORD"))
        code = QStringLiteral("invalid-password");
    return FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("auth/%1: %2").arg(code, message));
}

QString inviterName(IdentityAdmin& identity, const QString& uid)
{
    const std::optional<Account> account = identity.account(uid);
    if (!account)
        return QStringLiteral("The store's owner");
    return account->displayName.isEmpty() ? account->email : account->displayName;
}

// Tells the invitee where to sign in. A mail that cannot be written does not undo the invitation.
void mailInvitation(Outbox& outbox, const QString& email, const QString& shopName, const QString& inviter,
                    bool hasAccount)
{
    // True only for an account just created with the inviter's password. An address that had an
    // account already gets the second text, since the password typed by the inviter was not
    // applied to it. The mail does not carry the password itself.
    const QString next = hasAccount
                             ? QStringLiteral("Sign in with this e-mail address and the password %1 gave you.").arg(inviter)
                             : QStringLiteral("Sign in or create an account with this e-mail address to join.");
    const QString body = QStringLiteral("Hello,\n\n%1 has invited you to join %2 as a team member.\n\n%3\n")
                             .arg(inviter, shopName, next);
    try {
        outbox.sendEmail(email, QStringLiteral("You have been invited to %1").arg(shopName), body);
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Invitation mail not written:" << error.what();
    }
}

// The member id takes one of three forms. No password gives "invite_" and the hash; a password for
// a new address creates the account and gives its uid; a password for an address that has an
// account gives "existing_" and the hash. The first and last are placeholders that wait for
// acceptMemberInvites.
QCoro::Task<QJsonValue> inviteMember(FunctionCall call, FunctionAuthority& authority, const MemberRules& rules)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString storeId = FunctionInput::text(call.data, "storeId");
    const StoreStanding standing = co_await StoreStanding::read(authority.store, uid, storeId);
    // Checked before the account is created or anything is written, so a refused caller changes
    // nothing.
    standing.requireMembersAction(rules, QStringLiteral("create"));

    // Addresses are matched without regard to case, so they are kept and hashed lower-cased.
    const QString email = FunctionInput::text(call.data, "email").trimmed().toLower();
    if (email.isEmpty())
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Email is required"));
    QString displayName = FunctionInput::text(call.data, "displayName").trimmed();
    if (displayName.isEmpty())
        displayName = email.section(QLatin1Char('@'), 0, 0);
    const QString customRoleName = FunctionInput::text(call.data, "customRoleName").trimmed();
    const QString password = FunctionInput::text(call.data, "password");
    // A placeholder's id depends on the address and the prefix alone, so repeating an invitation
    // writes the same member record instead of adding a second one.
    const QString hash = QString::number(stringHash30(email));

    QString memberId = QStringLiteral("invite_") + hash;
    if (!password.isEmpty()) {
        memberId = QStringLiteral("existing_") + hash;
        try {
            // Done before the commit because the new uid is the id of the member record and part
            // of the list entry's path.
            const Account account = co_await authority.identity.createAccount(email, password, displayName);
            memberId = account.uid;
        } catch (const IdentityRefusal& refusal) {
            // An address with an account already becomes a placeholder its owner accepts.
            if (refusal.message() != QLatin1String("EMAIL_EXISTS"))
                throw identityFailure(refusal);
        }
    }
    const bool real = !memberId.startsWith(QLatin1String("invite_")) && !memberId.startsWith(QLatin1String("existing_"));
    const QString shopName = standing.shopName();

    // A placeholder carries the full record too, since accepting it copies these fields to the
    // record under the uid.
    QVariantMap member{{"uid", memberId},
                       {"email", email},
                       {"displayName", displayName},
                       {"role", QStringLiteral("custom")},
                       {"status", real ? QStringLiteral("active") : QStringLiteral("invited")},
                       {"permissions", rules.newMemberPermissions},
                       {"customPermissions", rules.newMemberPermissions},
                       {"permissionMode", QStringLiteral("custom_only")},
                       {"joinedAt", memberWriteTime()},
                       {"invitedBy", uid}};
    if (!customRoleName.isEmpty())
        member.insert(QStringLiteral("customRoleName"), customRoleName);
    CommitRequest request;
    request.writes = {WriteOperation::set(memberPath(standing.storeId, memberId), member, {})};
    // A real account's uid is known, so its store list can be written at once. A placeholder has
    // no uid to write a list for, so an invitation is stored instead and the entry is made on
    // acceptance.
    if (real) {
        QVariantMap entry{{"id", standing.storeId},
                          {"name", shopName},
                          {"slug", invitationSlug(shopName)},
                          {"role", QStringLiteral("custom")},
                          {"status", QStringLiteral("active")},
                          {"createdAt", memberWriteTime()}};
        if (!customRoleName.isEmpty())
            entry.insert(QStringLiteral("customRoleName"), customRoleName);
        request.writes.append(WriteOperation::set(
            QStringLiteral("user_hotels/%1/hotels/%2").arg(memberId, standing.storeId), entry, {}));
    } else {
        // The address is stored lower-cased because acceptance looks it up by exact match. ownerId
        // is the uid of whoever sends the invitation; storeId says which store it is for, and
        // acceptance turns to ownerId only when storeId is missing.
        QVariantMap invite{{"email", email},
                           {"ownerId", uid},
                           {"storeId", standing.storeId},
                           {"shopName", shopName},
                           {"role", QStringLiteral("custom")},
                           {"createdAt", memberWriteTime()}};
        if (!customRoleName.isEmpty())
            invite.insert(QStringLiteral("customRoleName"), customRoleName);
        // A fresh id for each invitation, unlike the hashed member id: repeated invitations share
        // a placeholder but are separate documents, each used up on its own.
        const QString invitePath =
            QStringLiteral("pending_member_invites/") + generateSafeId(QStringLiteral("invite"), authority.clock);
        request.writes.append(WriteOperation::set(invitePath, invite, {}));
    }
    // The member record and its list entry or invitation stand or fall together. The mail is
    // written only afterwards, so nobody is told of an invitation that was not stored.
    co_await authority.store.commit(request);
    mailInvitation(authority.outbox, email, shopName, inviterName(authority.identity, uid), real);
    qDebug().noquote() << "Member invited: " + displayName + " (" + email + ")";
    co_return QJsonObject{{"memberId", memberId},
                          {"email", email},
                          {"displayName", displayName},
                          {"status", member.value(QStringLiteral("status")).toString()}};
}

// The stored member a change is aimed at; neither the owner's record nor a missing one.
QCoro::Task<StoredDocument> changeableMember(RemoteStore& store, const StoreStanding& standing, QString memberId)
{
    const QString path = memberPath(standing.storeId, memberId);
    const std::optional<StoredDocument> stored = co_await store.getDocument(path);
    if (!stored)
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("Member not found."));
    // Two tests because either can hold alone: the store's owner is known by uid whatever role the
    // record names, and a record with the role "owner" is protected under other ids too.
    if (memberId == standing.ownerUid || stored->data.value(QStringLiteral("role")).toString() == QLatin1String("owner"))
        throw FunctionError(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("The owner's membership cannot be changed."));
    co_return StoredDocument(*stored);
}

// Accepts an object whose keys start with "/" and whose values are lists of the four actions.
// {"/members": ["view", "update"]} passes; {"members": ["view"]} fails on the key and {"/members":
// ["edit"]} on the action. An empty object or list passes, and an action that is not a string
// reads as "" and fails.
bool isPermissionMap(const QJsonValue& value)
{
    static const QStringList actions{"view", "create", "update", "delete"};
    if (!value.isObject())
        return false;
    const QJsonObject map = value.toObject();
    for (auto route = map.begin(); route != map.end(); ++route) {
        if (!route.key().startsWith(QLatin1Char('/')) || !route.value().isArray())
            return false;
        for (const QJsonValue& action : route.value().toArray()) {
            if (!actions.contains(action.toString()))
                return false;
        }
    }
    return true;
}

// The fields of a change, checked one by one; anything else in the data is refused.
QVariantMap memberChange(const QJsonValue& data)
{
    static const QStringList roles{"manager", "accountant", "cashier", "staff", "custom"};
    static const QStringList statuses{"active", "invited", "disabled"};
    static const QStringList modes{"role_only", "custom_only", "role_plus_custom"};
    static const QStringList maps{"permissions", "customPermissions", "revokedPermissions"};
    // Data without an object under "fields" reads as an empty one, so it is refused like an empty
    // change.
    const QJsonObject fields = data.toObject().value(QLatin1String("fields")).toObject();
    if (fields.isEmpty())
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Nothing to change."));
    QVariantMap change;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        const QString& key = field.key();
        const QString text = field.value().toString();
        // Stays false for a key that matches no branch, which is how fields such as "uid" or
        // "email" are refused. One bad field refuses the whole change; nothing is applied in part.
        bool valid = false;
        if (key == QLatin1String("role")) {
            // Tested ahead of the list so that this attempt is answered as a matter of permission
            // rather than as a bad value.
            if (text == QLatin1String("owner"))
                throw FunctionError(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("No member can be made the owner."));
            valid = roles.contains(text);
        } else if (key == QLatin1String("status")) {
            valid = statuses.contains(text);
        } else if (key == QLatin1String("permissionMode")) {
            valid = modes.contains(text);
        } else if (maps.contains(key)) {
            valid = isPermissionMap(field.value());
        }
        if (!valid)
            throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("\"%1\" cannot be set to that.").arg(key));
        change.insert(key, field.value().toVariant());
    }
    return change;
}

QCoro::Task<QJsonValue> updateMember(FunctionCall call, FunctionAuthority& authority, const MemberRules& rules)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString storeId = FunctionInput::text(call.data, "storeId");
    const StoreStanding standing = co_await StoreStanding::read(authority.store, uid, storeId);
    standing.requireMembersAction(rules, QStringLiteral("update"));
    const QString memberId = requireMemberId(call.data);
    // Checked before the member is read, so a malformed change is refused without a lookup.
    const QVariantMap change = memberChange(call.data);
    const StoredDocument stored = co_await changeableMember(authority.store, standing, memberId);
    CommitRequest request;
    request.writes = {WriteOperation::update(stored.path, change)};
    // Not applied over a removal or another change made since the read.
    request.preconditions = {CommitPrecondition{stored.path, stored.version}};
    co_await authority.store.commit(request);
    co_return QJsonObject{{"memberId", memberId}};
}

// Takes away the member record, the store's entry in that person's list and the open invitations
// to the address in one commit, so no half of the membership remains.
QCoro::Task<QJsonValue> removeMember(FunctionCall call, FunctionAuthority& authority, const MemberRules& rules)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString storeId = FunctionInput::text(call.data, "storeId");
    const StoreStanding standing = co_await StoreStanding::read(authority.store, uid, storeId);
    standing.requireMembersAction(rules, QStringLiteral("delete"));
    const QString memberId = requireMemberId(call.data);
    const StoredDocument stored = co_await changeableMember(authority.store, standing, memberId);
    CommitRequest request;
    request.writes = {WriteOperation::remove(stored.path),
                      WriteOperation::remove(QStringLiteral("user_hotels/%1/hotels/%2").arg(memberId, standing.storeId))};
    // A removed placeholder's invitations to this store go too, or accepting one would undo the removal.
    const QString email = stored.data.value(QStringLiteral("email")).toString();
    // Without this test an empty address would equal the missing address of an invitation that has
    // none, and that one would be deleted too.
    if (!email.isEmpty()) {
        // Filtered by store only, with the address compared in the loop: a filter matches exactly,
        // while here case and surrounding spaces must not matter.
        QuerySpec invites;
        invites.path = QStringLiteral("pending_member_invites");
        invites.filters = {FieldFilter{FieldPath(QStringLiteral("storeId")), FilterOperator::IsEqualTo, standing.storeId}};
        const QList<StoredDocument> found = co_await authority.store.runQuery(invites);
        for (const StoredDocument& invite : found) {
            if (invite.data.value(QStringLiteral("email")).toString().trimmed().toLower() == email.trimmed().toLower())
                request.writes.append(WriteOperation::remove(invite.path));
        }
    }
    co_await authority.store.commit(request);
    co_return QJsonObject{{"memberId", memberId}};
}

// May be called repeatedly: once the owner has a member record, it answers created false and
// writes nothing.
QCoro::Task<QJsonValue> ensureOwnerMember(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString storeId = FunctionInput::text(call.data, "storeId");
    const StoreStanding standing = co_await StoreStanding::read(authority.store, uid, storeId);
    if (!standing.callerIsOwner)
        throw FunctionError(QStringLiteral("PERMISSION_DENIED"),
                            QStringLiteral("Only the store's owner is registered as its owner member."));
    if (standing.callerMember)
        co_return QJsonObject{{"created", false}};
    // A missing account does not stop the registration; the record then has an empty address and
    // the name "Owner". An account without a name also gives "Owner" but keeps its address.
    const std::optional<Account> account = authority.identity.account(uid);
    const QString displayName = account && !account->displayName.isEmpty() ? account->displayName : QStringLiteral("Owner");
    const QVariantMap owner{{"uid", uid},
                            {"email", account ? account->email : QString()},
                            {"displayName", displayName},
                            {"role", QStringLiteral("owner")},
                            {"status", QStringLiteral("active")},
                            {"permissionMode", QStringLiteral("custom_only")},
                            {"joinedAt", memberWriteTime()}};
    // The owner's record lies under the uid itself. Version 0 in the precondition below means that
    // the commit goes through only while no document exists at this path.
    const QString path = memberPath(standing.storeId, uid);
    CommitRequest request;
    request.writes = {WriteOperation::set(path, owner, {})};
    // A record written meanwhile stays as it is.
    request.preconditions = {CommitPrecondition{path, 0}};
    co_await authority.store.commit(request);
    qDebug().noquote() << "Owner member registered: " + displayName;
    co_return QJsonObject{{"created", true}};
}

}

void addMemberFunctions(FunctionRegistry& registry, MemberRules rules)
{
    // The closures own the rules together, while the calls receive them by reference, so the
    // closures have to live until the running calls are finished.
    const auto shared = std::make_shared<const MemberRules>(std::move(rules));
    registry.add(CloudFunctions::inviteMember, [shared](FunctionCall call, FunctionAuthority& authority) {
        return inviteMember(std::move(call), authority, *shared);
    });
    registry.add(CloudFunctions::updateMember, [shared](FunctionCall call, FunctionAuthority& authority) {
        return updateMember(std::move(call), authority, *shared);
    });
    registry.add(CloudFunctions::removeMember, [shared](FunctionCall call, FunctionAuthority& authority) {
        return removeMember(std::move(call), authority, *shared);
    });
    registry.add(CloudFunctions::ensureOwnerMember, ensureOwnerMember);
    // Brings in acceptMemberInvites, which completes the placeholders inviteMember creates.
    addInvitationFunctions(registry);
}
