/*
 * Turns invitations and placeholder member records bearing the caller's e-mail address into
 * memberships under the caller's uid. The entry point takes the address from the caller's account,
 * requires it to be verified, and runs two steps: first the invitations, then the placeholder
 * records still left under that address. The member record, a missing entry in the caller's store
 * list and the removal of what was used up go into one commit per invitation or placeholder, so a
 * store is joined wholly or not at all.
 */
#include "functions/members/invitation_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "identity/account_store.h"
#include "identity/identity_admin.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"
#include "core/utils/store_slugs.h"
#include "domain/functions/function_contract.h"

#include <QJsonArray>
#include <QJsonObject>
#include <exception>

namespace {

// A field counts only when it is a non-empty string. A missing field, a number or "" gives the
// fallback, so a role stored as 5 is read as "staff" where that is the fallback.
QString textOr(const QVariantMap& data, const char* key, const QString& fallback)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty() ? value.toString() : fallback;
}

// The two prefixes are those inviteMember puts before the hash of an address while the record is
// tied to no account: "invite_123" is a placeholder, a plain account uid is not.
bool isPlaceholderId(const QString& id)
{
    return id.startsWith(QLatin1String("existing_")) || id.startsWith(QLatin1String("invite_"));
}

QString idOf(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

QVariant invitationWriteTime()
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
}

// The address is compared exactly, so it has to be passed trimmed and lower-cased, the form in
// which inviteMember stores it. With group set, the path is a bare collection name looked up
// across stores; otherwise it is one collection's full path.
QuerySpec byEmail(QString path, bool group, const QString& email)
{
    QuerySpec spec;
    spec.path = std::move(path);
    spec.group = group;
    spec.filters = {FieldFilter{FieldPath(QStringLiteral("email")), FilterOperator::IsEqualTo, email}};
    return spec;
}

// Rethrowing is the way to get at the text of an exception held by pointer. The pointer must not
// be null, which is why the caller tests it first; an exception of another type than the two
// caught here passes on.
QString describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

struct Invitee
{
    QString uid;
    QString email;
    QString displayName;
};

// Serves two cases: the named invitation is no longer there, or another call used it up before
// this one could commit.
const QString usedInvitation = QStringLiteral("This invitation has already been used.");

// One invitation: the caller's list entry and member record (carrying what the store set on
// the placeholder), the store's placeholders for the address and the invitation itself, in one
// commit that fails when the invitation was used meanwhile.
QCoro::Task<> acceptInvitation(Invitee invitee, StoredDocument invite, RemoteStore& store)
{
    // ownerId is required because it stands in for a missing storeId and is recorded as invitedBy.
    const QString ownerId = textOr(invite.data, "ownerId", QString());
    if (ownerId.isEmpty())
        throw FunctionError(QStringLiteral("FAILED_PRECONDITION"),
                            QStringLiteral("invitation %1 has no ownerId").arg(idOf(invite.path)));
    const QString storeId = textOr(invite.data, "storeId", ownerId);
    const QString shopName = textOr(invite.data, "shopName", QStringLiteral("Hotel"));
    const QString role = textOr(invite.data, "role", QStringLiteral("staff"));
    const QVariant customRoleName = invite.data.value(QStringLiteral("customRoleName"));

    QVariantMap entry{{"id", storeId},
                      {"name", shopName},
                      {"slug", invitationSlug(shopName)},
                      {"role", role},
                      {"status", QStringLiteral("active")},
                      {"createdAt", invitationWriteTime()}};
    if (customRoleName.isValid() && !customRoleName.isNull())
        entry.insert(QStringLiteral("customRoleName"), customRoleName);

    const QuerySpec placeholdersQuery = byEmail(QStringLiteral("users/%1/members").arg(storeId), false, invitee.email);
    const QList<StoredDocument> members = co_await store.runQuery(placeholdersQuery);
    QVariantMap member;
    CommitRequest request;
    // Only placeholder ids are used up; a record under a real uid with the same address stays. The
    // first placeholder with data becomes the base of the new record and any others are just
    // removed: of "existing_7" and "invite_7", one supplies the permissions and both go.
    for (const StoredDocument& placeholder : members) {
        if (!isPlaceholderId(idOf(placeholder.path)))
            continue;
        if (member.isEmpty())
            member = placeholder.data;
        request.writes.append(WriteOperation::remove(placeholder.path));
    }
    // These fields overwrite what the placeholder held, above all its own id in "uid". Fields not
    // named here, such as the permission maps written by inviteMember, carry over.
    member.insert(QStringLiteral("uid"), invitee.uid);
    member.insert(QStringLiteral("email"), invitee.email);
    // The account's name wins; an unnamed account keeps the name given by the inviter, and an
    // empty name is stored only if there is neither.
    if (!invitee.displayName.isEmpty() || !member.contains(QStringLiteral("displayName")))
        member.insert(QStringLiteral("displayName"), invitee.displayName);
    member.insert(QStringLiteral("role"), role);
    member.insert(QStringLiteral("status"), QStringLiteral("active"));
    member.insert(QStringLiteral("invitedBy"), ownerId);
    member.insert(QStringLiteral("joinedAt"), invitationWriteTime());
    if (customRoleName.typeId() == QMetaType::QString && !customRoleName.toString().isEmpty())
        member.insert(QStringLiteral("customRoleName"), customRoleName);

    // Merged, so that fields already in a record under the caller's uid survive, as when a second
    // invitation to the same store finds no placeholder left to copy from.
    request.writes.prepend(
        WriteOperation::set(QStringLiteral("users/%1/members/%2").arg(storeId, invitee.uid), member, SetOptions::merged()));
    request.writes.prepend(
        WriteOperation::set(QStringLiteral("user_hotels/%1/hotels/%2").arg(invitee.uid, storeId), entry, {}));
    request.writes.append(WriteOperation::remove(invite.path));
    // The commit holds only if the invitation is still at the version that was read. Of two calls
    // accepting it at once, the later one gets Aborted, which is turned into the "already used"
    // refusal below.
    request.preconditions = {CommitPrecondition{invite.path, invite.version}};
    std::optional<DatabaseError> failure;
    try {
        co_await store.commit(request);
    } catch (const DatabaseError& error) {
        failure = error;
    }
    if (failure && failure->kind() == DatabaseError::Kind::Aborted)
        throw FunctionError(QStringLiteral("FAILED_PRECONDITION"), usedInvitation);
    if (failure)
        throw *failure;
}

// The invitations addressed to the caller (or the one named), each in turn.
QCoro::Task<int> resolveInvitations(Invitee invitee, QString inviteId, RemoteStore& store)
{
    QList<StoredDocument> invites;
    if (inviteId.isEmpty()) {
        const QuerySpec invitesQuery = byEmail(QStringLiteral("pending_member_invites"), false, invitee.email);
        invites = co_await store.runQuery(invitesQuery);
    } else {
        const QString path = QStringLiteral("pending_member_invites/") + inviteId;
        const std::optional<StoredDocument> invite = co_await store.getDocument(path);
        if (!invite)
            throw FunctionError(QStringLiteral("FAILED_PRECONDITION"), usedInvitation);
        // The stored address is normalised here because a document fetched by its id has not gone
        // through the e-mail filter.
        if (textOr(invite->data, "email", QString()).trimmed().toLower() != invitee.email)
            throw FunctionError(QStringLiteral("PERMISSION_DENIED"),
                                QStringLiteral("This invitation is for another e-mail address."));
        invites = {*invite};
    }
    // One after another, with a commit each. A failure ends the loop: earlier invitations stay
    // accepted and later ones stay pending.
    for (const StoredDocument& invite : invites)
        co_await acceptInvitation(invitee, invite, store);
    co_return int(invites.size());
}

// Placeholder member records under the address in other stores: each becomes the caller's
// record, with a list entry when the caller has none for that store.
QCoro::Task<QStringList> resolvePlaceholders(Invitee invitee, RemoteStore& store)
{
    const QuerySpec membersQuery = byEmail(QStringLiteral("members"), true, invitee.email);
    const QList<StoredDocument> members = co_await store.runQuery(membersQuery);
    QStringList resolved;
    for (const StoredDocument& placeholder : members) {
        // "users/s1/members/existing_7" splits into four parts, with the store id at index 1 and
        // the member id last. A shorter path cannot be a store's member record.
        const QStringList parts = placeholder.path.split(QLatin1Char('/'));
        if (parts.size() < 4)
            continue;
        const QString storeId = parts.at(1);
        // The caller's own store is left alone, and so are records already under a real uid, which
        // the e-mail filter finds as well.
        if (storeId == invitee.uid || !isPlaceholderId(parts.last()))
            continue;
        QVariantMap copy = placeholder.data;
        copy.insert(QStringLiteral("uid"), invitee.uid);
        copy.insert(QStringLiteral("status"), QStringLiteral("active"));
        CommitRequest request;
        request.writes = {WriteOperation::set(QStringLiteral("users/%1/members/%2").arg(storeId, invitee.uid), copy, {}),
                          WriteOperation::remove(placeholder.path)};

        const QString entryPath = QStringLiteral("user_hotels/%1/hotels/%2").arg(invitee.uid, storeId);
        const std::optional<StoredDocument> entry = co_await store.getDocument(entryPath);
        if (!entry) {

            const QString profilePath = QStringLiteral("users/") + storeId;
            const std::optional<StoredDocument> profile = co_await store.getDocument(profilePath);
            const QString name = textOr(profile ? profile->data : QVariantMap(), "shopName", QStringLiteral("Hotel"));
            const QVariantMap listed{{"id", storeId},
                                     {"name", name},
                                     {"slug", invitationSlug(name)},
                                     {"role", textOr(copy, "role", QStringLiteral("staff"))},
                                     {"status", QStringLiteral("active")},
                                     {"createdAt", invitationWriteTime()}};
            request.writes.append(WriteOperation::set(entryPath, listed, {}));
            // A list entry written meanwhile is not overwritten.
            request.preconditions.append(CommitPrecondition{entryPath, 0});
        }
        // Committed one placeholder at a time, so a later failure leaves the stores before it
        // joined.
        co_await store.commit(request);
        resolved.append(storeId);
    }
    co_return resolved;
}

// Both steps run; a failing one is reported in the reply and ends only itself. Only an account
// whose address has been verified accepts: an invitation names an address, not a person. A
// named invitation ("inviteId") is accepted alone, and refusals of it are the call's.
QCoro::Task<QJsonValue> acceptMemberInvites(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const std::optional<Account> account = authority.identity.account(uid);
    if (!account)
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("The account no longer exists."));
    QJsonObject reply{{"invites", 0}, {"placeholders", QJsonArray()}};
    if (account->email.isEmpty())
        co_return reply;
    if (!account->emailVerified)
        throw FunctionError(QStringLiteral("PERMISSION_DENIED"),
                            QStringLiteral("Verify your e-mail address before accepting invitations."));
    const Invitee invitee{uid, account->email.trimmed().toLower(), account->displayName};
    const QString inviteId = FunctionInput::text(call.data, "inviteId");
    if (!inviteId.isEmpty()) {
        // A slash would make the id reach into a deeper path than that of an invitation document.
        if (inviteId.contains(QLatin1Char('/')))
            throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Not an invitation id."));
        reply.insert(QStringLiteral("invites"), co_await resolveInvitations(invitee, inviteId, authority.store));
        co_return reply;
    }

    // Invitations go first because accepting one also removes its store's placeholders, which
    // leaves the second step only those without an accepted invitation.
    std::exception_ptr failure;
    try {
        reply.insert(QStringLiteral("invites"), co_await resolveInvitations(invitee, QString(), authority.store));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reply.insert(QStringLiteral("invitesError"), describe(failure));
    // Cleared, or a failure of the first step would also be reported as "placeholdersError".
    failure = nullptr;
    try {
        const QStringList stores = co_await resolvePlaceholders(invitee, authority.store);
        reply.insert(QStringLiteral("placeholders"), QJsonArray::fromStringList(stores));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reply.insert(QStringLiteral("placeholdersError"), describe(failure));
    co_return reply;
}

}

void addInvitationFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::acceptMemberInvites, acceptMemberInvites);
}
