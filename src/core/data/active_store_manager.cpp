#include "core/data/active_store_manager.h"

#include "core/data/app_database.h"
#include "core/data/signed_in_user_source.h"

ActiveStoreManager::ActiveStoreManager(const AppDatabase& database) : m_database(database) {}

std::optional<QString> ActiveStoreManager::storeId() const
{
    if (m_database.isDemo())
        return QString::fromLatin1(demoStoreId);
    if (m_chosenStoreId && !m_chosenStoreId->isEmpty())
        return m_chosenStoreId;
    if (m_signedInUser) {
        if (std::optional<QString> uid = m_signedInUser->signedInUid(); uid && !uid->isEmpty())
            return uid;
    }
    return std::nullopt;
}

QString ActiveStoreManager::basePath() const
{
    const std::optional<QString> id = storeId();
    if (!id || id->isEmpty())
        return {};
    return QStringLiteral("users/") + *id;
}
