#include "functions/auth/restaurant_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "identity/account_store.h"
#include "identity/identity_admin.h"
#include "store/remote_store.h"

#include "core/data/db/cloud_field_value.h"
#include "core/utils/identifiers.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {

constexpr int nameLimit = 100;

QString slugOf(const QString& name)
{
    static const QRegularExpression runs(QStringLiteral("[^a-z0-9]+"));
    QString slug = name.toLower().replace(runs, QStringLiteral("-"));
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

QCoro::Task<QJsonValue> createRestaurant(FunctionCall call, FunctionAuthority& authority)
{
    // The owner is whoever the token names; an "ownerUid" in the body is not read.
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString name = FunctionInput::text(call.data, "name").trimmed();
    if (name.isEmpty())
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Restaurant name is required."));
    if (name.size() > nameLimit)
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"),
                            QStringLiteral("Restaurant name must be at most %1 characters.").arg(nameLimit));
    const std::optional<Account> account = authority.identity.account(uid);
    if (!account)
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("The account no longer exists."));

    const QString storeId = generateSafeId(QStringLiteral("hotel"), authority.clock);
    const QString slug = slugOf(name);
    const QVariant now = QVariant::fromValue(CloudFieldValue{CloudFieldValue::Kind::ServerTimestamp, {}});
    const QVariantMap profile{{"shopName", name},
                              {"ownerName", account->displayName},
                              {"email", account->email},
                              {"phone", account->phoneNumber},
                              {"ownerUid", uid},
                              {"appType", QStringLiteral("hotels")},
                              {"status", QStringLiteral("active")},
                              {"isShopSetupComplete", true},
                              {"emailVerified", account->emailVerified},
                              {"phoneVerified", !account->phoneNumber.isEmpty()},
                              {"createdAt", now}};
    const QVariantMap entry{{"name", name},
                            {"slug", slug},
                            {"role", QStringLiteral("owner")},
                            {"status", QStringLiteral("active")},
                            {"createdAt", now}};
    const QVariantMap member{{"uid", uid},
                             {"email", account->email},
                             {"displayName", account->displayName},
                             {"role", QStringLiteral("owner")},
                             {"status", QStringLiteral("active")},
                             {"joinedAt", now}};
    CommitRequest request;
    request.writes = {WriteOperation::set(QStringLiteral("users/") + storeId, profile, {}),
                      WriteOperation::set(QStringLiteral("user_hotels/%1/hotels/%2").arg(uid, storeId), entry, {}),
                      WriteOperation::set(QStringLiteral("users/%1/members/%2").arg(storeId, uid), member, {})};
    // The store must not exist yet: a clash of ids is refused rather than overwritten.
    request.preconditions = {CommitPrecondition{QStringLiteral("users/") + storeId, 0}};
    co_await authority.store.commit(request);
    const QJsonObject hotel{{"id", storeId}, {"name", name}, {"slug", slug}, {"role", "owner"}, {"status", "active"}};
    co_return QJsonObject{{"hotel", hotel}};
}

}

void addRestaurantFunctions(FunctionRegistry& registry)
{
    registry.add(QStringLiteral("createRestaurant"), createRestaurant);
}
