/*
 * Works out the active store in layers, a demo, then the chosen store, then the signed-in user's
 * uid, and builds the document path from the result. An empty id counts as none.
 */
#include "core/data/active_store_manager.h"

#include "core/data/app_database.h"
#include "core/data/signed_in_user_source.h"

ActiveStoreManager::ActiveStoreManager(const AppDatabase& database) : m_database(database) {}

std::optional<QString> ActiveStoreManager::storeId() const
{
    // Asked first, so a store chosen earlier is only hidden during a demo and counts again after
    // it.
    if (m_database.isDemo())
        return QString::fromLatin1(demoStoreId);
    // The demo store lives only in a demo's memory: a choice of it left over from one is none.
    if (m_chosenStoreId && !m_chosenStoreId->isEmpty() && *m_chosenStoreId != QLatin1String(demoStoreId))
        return m_chosenStoreId;
    return signedInUserId();
}

std::optional<QString> ActiveStoreManager::signedInUserId() const
{
    if (!m_signedInUser)
        return std::nullopt;
    std::optional<QString> uid = m_signedInUser->signedInUid();
    if (!uid || uid->isEmpty())
        return std::nullopt;
    return uid;
}

QString ActiveStoreManager::basePath() const
{
    const std::optional<QString> id = storeId();
    if (!id || id->isEmpty())
        return {};
    return QStringLiteral("users/") + *id;
}
