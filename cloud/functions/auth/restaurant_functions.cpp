/*
 * Creates a store for the signed-in caller and switches a store between active and suspended. A
 * store is spread over a profile under users/, an entry in a person's list of stores and a member
 * record, and creation writes all three in one commit. A status change first reads the profile to
 * find the owner, checks the caller's right to act, then merges the new status into the profile
 * and the list entries.
 */
#include "functions/auth/restaurant_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "identity/account_store.h"
#include "identity/identity_admin.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"
#include "core/utils/identifiers.h"
#include "core/utils/store_slugs.h"
#include "domain/functions/function_contract.h"

#include <QJsonObject>

namespace {

constexpr int nameLimit = 100;

QCoro::Task<QJsonValue> createRestaurant(FunctionCall call, FunctionAuthority& authority)
{
    // The owner is whoever the token names; an "ownerUid" in the body is not read.
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString name = FunctionInput::text(call.data, "name").trimmed();
    if (name.isEmpty())
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Restaurant name is required."));
    // The length is taken after trimming and in UTF-16 units, so a character outside the basic
    // plane, such as many emoji, counts as two.
    if (name.size() > nameLimit)
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"),
                            QStringLiteral("Restaurant name must be at most %1 characters.").arg(nameLimit));
    // The account supplies the owner's name, e-mail, phone and verified flags below; the call's
    // data supplies just the store name.
    const std::optional<Account> account = authority.identity.account(uid);
    if (!account)
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("The account no longer exists."));

    const QString storeId = generateSafeId(QStringLiteral("hotel"), authority.clock);
    const QString slug = storeSlug(name);
    // This is a marker for the store to fill in, not a time read here; the three documents share
    // it.
    const QVariant now = QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
    // The profile sits under users/ by store id, not by uid; ownerUid is what ties it to the
    // account and what setHotelStatus later reads.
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
    // The caller's uid comes first in the list path and the store id first in the member path;
    // setHotelStatus and mayChangeStatus build the same paths, so they must change together.
    request.writes = {WriteOperation::set(QStringLiteral("users/") + storeId, profile, {}),
                      WriteOperation::set(QStringLiteral("user_hotels/%1/hotels/%2").arg(uid, storeId), entry, {}),
                      WriteOperation::set(QStringLiteral("users/%1/members/%2").arg(storeId, uid), member, {})};
    // The store must not exist yet: a clash of ids is refused rather than overwritten.
    request.preconditions = {CommitPrecondition{QStringLiteral("users/") + storeId, 0}};
    co_await authority.store.commit(request);
    // createdAt is left out, since here it is still the marker rather than a time.
    const QJsonObject hotel{{"id", storeId}, {"name", name}, {"slug", slug}, {"role", "owner"}, {"status", "active"}};
    co_return QJsonObject{{"hotel", hotel}};
}

// A missing field arrives as an invalid QVariant and fails the type test, so an absent role or
// status grants nothing.
bool isText(const QVariant& value, const QString& text)
{
    return value.typeId() == QMetaType::QString && value.toString().trimmed() == text;
}

// Who may turn a store on or off: its owner, or a member whose record makes them an owner too.
QCoro::Task<bool> mayChangeStatus(RemoteStore& store, QString uid, QString storeId, QString ownerUid)
{
    // A store whose id equals the caller's uid counts as the caller's own, and neither case needs
    // the member record read below.
    if (storeId == uid || ownerUid == uid)
        co_return true;
    const QString memberPath = QStringLiteral("users/%1/members/%2").arg(storeId, uid);
    const std::optional<StoredDocument> member = co_await store.getDocument(memberPath);
    co_return member && isText(member->data.value(QStringLiteral("role")), QStringLiteral("owner")) &&
        isText(member->data.value(QStringLiteral("status")), QStringLiteral("active"));
}

// "setHotelStatus": the store's status, merged into its profile, the caller's list entry and,
// when the owner is someone else, the owner's entry, in one commit.
QCoro::Task<QJsonValue> setHotelStatus(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString storeId = FunctionInput::text(call.data, "storeId").trimmed();
    const QString status = FunctionInput::text(call.data, "status");
    // A slash would shift the segments of the paths built below and name a different document.
    if (storeId.isEmpty() || storeId.contains(QLatin1Char('/')))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A store id is required."));
    if (status != QLatin1String("active") && status != QLatin1String("suspended"))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("The status must be \"active\" or \"suspended\"."));
    const QString profilePath = QStringLiteral("users/") + storeId;
    const std::optional<StoredDocument> profile = co_await authority.store.getDocument(profilePath);
    const QVariant stored = profile ? profile->data.value(QStringLiteral("ownerUid")) : QVariant();
    // A missing profile or an ownerUid that is not text becomes an empty text; the right to act
    // then rests on the store id or the member record.
    const QString ownerUid = stored.typeId() == QMetaType::QString ? stored.toString().trimmed() : QString();
    const bool allowed = co_await mayChangeStatus(authority.store, uid, storeId, ownerUid);
    if (!allowed)

        throw FunctionError(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("Only the store's owner may change its status."));

    const QVariantMap change{{"status", status}};
    CommitRequest request;
    // Merging keeps the other fields, such as the name and slug; a plain set would replace the
    // document.
    request.writes = {WriteOperation::set(QStringLiteral("user_hotels/%1/hotels/%2").arg(uid, storeId), change, SetOptions::merged()),
                      WriteOperation::set(profilePath, change, SetOptions::merged())};
    // An owner acting on their own store makes two writes; a co-owner acting on someone else's
    // makes three, so both lists show the same status.
    if (!ownerUid.isEmpty() && ownerUid != uid)
        request.writes.append(WriteOperation::set(QStringLiteral("user_hotels/%1/hotels/%2").arg(ownerUid, storeId), change,
                                                  SetOptions::merged()));
    co_await authority.store.commit(request);
    co_return QJsonObject{{"status", status}};
}

}

void addRestaurantFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::createRestaurant, createRestaurant);
    registry.add(CloudFunctions::setHotelStatus, setHotelStatus);
}
