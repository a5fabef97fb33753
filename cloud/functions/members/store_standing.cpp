/*
 * Decides what a caller may do in a store from two documents, and throws PERMISSION_DENIED when
 * that is not enough. read() fetches the documents named by paths() together and hands them to
 * of(), which finds them by position, so the two must change together. Both checks let an owner
 * pass before the member record is looked at.
 */
#include "functions/members/store_standing.h"
#include "functions/function_error.h"
#include "store/remote_store.h"

#include "domain/permissions/member_rights.h"

namespace {
QString textOf(const std::optional<QVariantMap>& map, const char* key)
{
    // A missing map, a missing key and a value that is not a string all give the empty string, so
    // a number is not turned into text.
    if (!map)
        return {};
    const QVariant value = map->value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
}

// The ids are taken by value because the coroutine outlives the call that starts it; the store is
// a reference and must live until it finishes.
QCoro::Task<StoreStanding> StoreStanding::read(RemoteStore& store, QString callerUid, QString storeId)
{
    // The id becomes one path segment: "a/b" would make users/a/b and so name another place.
    if (storeId.isEmpty() || storeId.contains(QLatin1Char('/')))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A store id is required."));
    const QList<std::optional<StoredDocument>> documents = co_await store.getDocuments(paths(callerUid, storeId));
    co_return of(callerUid, storeId, documents);
}

QStringList StoreStanding::paths(const QString& callerUid, const QString& storeId)
{
    return {QStringLiteral("users/") + storeId, QStringLiteral("users/%1/members/%2").arg(storeId, callerUid)};
}

StoreStanding StoreStanding::of(const QString& callerUid, const QString& storeId,
                                const QList<std::optional<StoredDocument>>& documents)
{
    StoreStanding standing;
    standing.storeId = storeId;
    if (!documents.isEmpty() && documents.at(0))
        standing.profile = documents.at(0)->data;
    const QString ownerUid = textOf(standing.profile, "ownerUid");
    // Store "s1" without "ownerUid" is owned by "s1"; with "ownerUid" "u7", both "s1" and "u7"
    // count as owners below.
    standing.ownerUid = ownerUid.isEmpty() ? storeId : ownerUid;
    standing.callerIsOwner = callerUid == storeId || callerUid == standing.ownerUid;
    if (documents.size() > 1 && documents.at(1))
        standing.callerMember = documents.at(1)->data;
    return standing;
}

void StoreStanding::requireAction(const QString& route, PermissionAction action) const
{
    if (callerIsOwner)
        return;
    if (const std::optional<QString> refusal = MemberRights::refusal(callerMember, route, enumName(action)))
        throw FunctionError(QStringLiteral("PERMISSION_DENIED"), *refusal);
}

void StoreStanding::requireMembersAction(const MemberRules& rules, const QString& action) const
{
    if (callerIsOwner)
        return;
    // With no refusal function set, everybody but the owner is turned away.
    const std::optional<QString> refusal =
        rules.refusal ? rules.refusal(callerMember, QStringLiteral("/members"), action)
                      : std::optional<QString>(QStringLiteral("You do not have permission to %1 members.").arg(action));
    if (refusal)
        throw FunctionError(QStringLiteral("PERMISSION_DENIED"), *refusal);
}

QString StoreStanding::shopName() const
{
    const QString name = textOf(profile, "shopName");
    return name.isEmpty() ? QStringLiteral("Hotel") : name;
}
