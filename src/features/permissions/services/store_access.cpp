/*
 * Builds the database paths for member records and store lists, and decides ownership from ids and
 * the store document.
 */
#include "features/permissions/services/store_access.h"

namespace StoreAccess {

QString memberPath(const QString& storeId, const QString& uid)
{
    return QStringLiteral("users/") + storeId + QStringLiteral("/members/") + uid;
}

QString storeListPath(const QString& uid)
{
    return QStringLiteral("user_hotels/%1/hotels").arg(uid);
}

bool isStoreOwner(const QString& storeId, const QString& uid,
                  const std::optional<QVariantMap>& storeData)
{
    if (storeId == uid)
        return true;
    // Without a store document, only the id match above can grant ownership.
    return storeData && storeData->value(QStringLiteral("ownerUid")) == QVariant(uid);
}

}  // namespace StoreAccess
