/*
 * Runs the two callable functions with which an account sets up its own shop and later leaves.
 * Both take the uid from the verified caller, and the store's document id under "users/" is that
 * uid for an account's own shop. Setup checks its input and merges one write into the profile.
 * Deletion first gathers the removals and archivings in one CommitRequest, commits them together,
 * and deletes the identity last.
 */
#include "functions/auth/shop_account_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "identity/account_store.h"
#include "identity/identity_admin.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"
#include "domain/functions/function_contract.h"

#include <QJsonObject>

namespace {

// Compared with QString::size(), which counts UTF-16 units: an emoji outside the basic plane takes
// two of the hundred.
constexpr int shopNameLimit = 100;

// A marker for the store to resolve when it commits, so "updatedAt" and "archivedAt" don't come
// from this process's clock.
QVariant serverTime()
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
}

// A text of the data, or null when it is absent or not a text.
QVariant optionalText(const QJsonValue& data, const char* key)
{
    // toObject() gives an empty object when the data is not one, so that case also ends as null. A
    // text of blanks only comes back as an empty text, not as null.
    const QJsonValue value = data.toObject().value(QLatin1String(key));
    return value.isString() ? QVariant(value.toString().trimmed()) : QVariant();
}

QCoro::Task<QJsonValue> completeHotelSetup(FunctionCall call, FunctionAuthority& authority)
{
    // The profile is the caller's own; an "ownerUid" in the body is not read.
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QString shopName = FunctionInput::text(call.data, "shopName").trimmed();
    if (shopName.isEmpty())
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A shop name is required."));
    // Measured after trimming, so blanks around a name of exactly 100 units don't refuse it.
    if (shopName.size() > shopNameLimit)
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"),
                            QStringLiteral("The shop name must be at most %1 characters.").arg(shopNameLimit));
    // Checked before the write, since a merged set would otherwise create a profile for an account
    // that is gone.
    if (!authority.identity.account(uid))
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("The account no longer exists."));
    // "address" and "gstNumber" stay in the map as null when they were not sent; they are not left
    // out of the write.
    const QVariantMap fields{{"shopName", shopName},
                             {"ownerName", FunctionInput::text(call.data, "ownerName").trimmed()},
                             {"ownerUid", uid},
                             {"address", optionalText(call.data, "address")},
                             {"gstNumber", optionalText(call.data, "gstNumber")},
                             {"phone", FunctionInput::text(call.data, "phone").trimmed()},
                             {"isShopSetupComplete", true},
                             {"updatedAt", serverTime()}};
    CommitRequest request;
    // Merged, so profile fields outside this map keep their values when setup is run again.
    request.writes = {WriteOperation::set(QStringLiteral("users/") + uid, fields, SetOptions::merged())};
    co_await authority.store.commit(request);
    co_return QJsonObject{{"success", true}};
}

bool holdsText(const QVariant& value, const QString& text)
{
    // The type is tested first because toString() would also turn a number into text. Only the
    // stored value is trimmed: " owner " matches "owner".
    return value.typeId() == QMetaType::QString && value.toString().trimmed() == text;
}

// The store id of a path "users/{storeId}/members/{memberId}".
QString storeOfMember(const QString& path)
{
    // Section 1 of "users/s1/members/m1" is "s1"; section 0 is "users".
    return path.section(QLatin1Char('/'), 1, 1);
}

QCoro::Task<QJsonValue> deleteUserAccount(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    // Store ids the caller owns, from list entries with the role "owner" and from its own profile.
    // It must be complete before the membership loop, which spares these stores.
    QSet<QString> owned;
    CommitRequest request;

    // The caller's store list goes; a store it owns stays, archived, with its bills and ledger.
    QuerySpec entries;
    entries.path = QStringLiteral("user_hotels/%1/hotels").arg(uid);
    const QList<StoredDocument> listed = co_await authority.store.runQuery(entries);
    for (const StoredDocument& entry : listed) {
        // The last section of the path: "user_hotels/u1/hotels/s1" gives "s1". The entry itself is
        // removed whatever its role.
        const QString storeId = entry.path.section(QLatin1Char('/'), -1);
        if (holdsText(entry.data.value(QStringLiteral("role")), QStringLiteral("owner")))
            owned.insert(storeId);
        request.writes.append(WriteOperation::remove(entry.path));
    }
    const QString ownPath = QStringLiteral("users/") + uid;
    const std::optional<StoredDocument> ownProfile = co_await authority.store.getDocument(ownPath);
    // The caller's own store counts as owned even when no list entry names it.
    if (ownProfile)
        owned.insert(uid);

    // Memberships in other stores go.
    QuerySpec memberships;
    memberships.path = QStringLiteral("members");
    // A group query covers the collections named "members" under every store, so the caller need
    // not have a list entry for a store to be found in it.
    memberships.group = true;
    memberships.filters = {FieldFilter{FieldPath(QStringLiteral("uid")), FilterOperator::IsEqualTo, uid}};
    const QList<StoredDocument> members = co_await authority.store.runQuery(memberships);
    for (const StoredDocument& member : members) {
        if (!owned.contains(storeOfMember(member.path)))
            request.writes.append(WriteOperation::remove(member.path));
    }

    for (const QString& storeId : owned) {
        const QString profilePath = QStringLiteral("users/") + storeId;
        // The caller's own profile was read above and is reused; other owned stores are read here.
        std::optional<StoredDocument> profile = ownProfile;
        if (storeId != uid)
            profile = co_await authority.store.getDocument(profilePath);
        // Only a store whose profile names the caller as owner, or the caller's own, is archived.
        if (!profile || (storeId != uid && !holdsText(profile->data.value(QStringLiteral("ownerUid")), uid)))
            continue;
        const QVariantMap archived{{"status", QStringLiteral("archived")}, {"archivedAt", serverTime()},
                                   {"ownerDeleted", true}};
        // Merged, so the archived profile keeps its name, address and other fields beside the
        // three set here.
        request.writes.append(WriteOperation::set(profilePath, archived, SetOptions::merged()));
    }
    if (!request.writes.isEmpty())
        co_await authority.store.commit(request);
    // Last on purpose: if the commit throws, the account still exists and its user can call again.
    authority.identity.deleteAccount(uid);
    co_return QJsonObject{{"success", true}};
}

}

void addShopAccountFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::completeHotelSetup, completeHotelSetup);
    registry.add(CloudFunctions::deleteUserAccount, deleteUserAccount);
}
