#include "functions/members/store_standing.h"
#include "functions/function_error.h"
#include "store/remote_store.h"

namespace {
QString textOf(const std::optional<QVariantMap>& map, const char* key)
{
    if (!map)
        return {};
    const QVariant value = map->value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
}

QCoro::Task<StoreStanding> StoreStanding::read(RemoteStore& store, QString callerUid, QString storeId)
{
    if (storeId.isEmpty() || storeId.contains(QLatin1Char('/')))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A store id is required."));
    StoreStanding standing;
    standing.storeId = storeId;
    const QString profilePath = QStringLiteral("users/") + storeId;
    const std::optional<StoredDocument> profile = co_await store.getDocument(profilePath);
    if (profile)
        standing.profile = profile->data;
    const QString ownerUid = textOf(standing.profile, "ownerUid");
    standing.ownerUid = ownerUid.isEmpty() ? storeId : ownerUid;
    standing.callerIsOwner = callerUid == storeId || callerUid == standing.ownerUid;
    const QString memberPath = QStringLiteral("users/%1/members/%2").arg(storeId, callerUid);
    const std::optional<StoredDocument> member = co_await store.getDocument(memberPath);
    if (member)
        standing.callerMember = member->data;
    co_return standing;
}

void StoreStanding::requireMembersAction(const MemberRules& rules, const QString& action) const
{
    if (callerIsOwner)
        return;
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
