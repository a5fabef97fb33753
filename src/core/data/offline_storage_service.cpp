#include "core/data/offline_storage_service.h"

#include <QPointer>

#include "core/async/unobserved.h"
#include "core/platform/key_value_store.h"

OfflineStorageService::OfflineStorageService(KeyValueStore& device, Clock& clock, const AppDatabase& database,
                                             const ActiveStoreManager& activeStore, QObject* parent)
    : QObject(parent),
      m_context(device, clock, database, activeStore),
      m_settings(m_context),
      m_billNumbers(m_context),
      m_ledger(m_context),
      m_expenses(m_context),
      m_bills(m_context, m_ledger)
{
}

KeyValueStore* OfflineStorageService::preferences() const
{
    return m_context.device().isOpen() ? &m_context.device() : nullptr;
}

void OfflineStorageService::setCollaborators(Collaborators collaborators)
{
    m_context.setCollaborators(std::move(collaborators));
    m_connectivityChanges.cancel();
    const QPointer<ConnectivityService> connectivity = m_context.collaborators().connectivity;
    if (!connectivity)
        return;
    m_wasOffline = connectivity->isOffline();
    m_connectivityChanges = connectivity->statusStream().listen(this, [this](ConnectivityStatus status) {
        const bool offline = status == ConnectivityStatus::offline;
        if (m_wasOffline && !offline)
            startUnobserved(reconcileBillCounter());
        m_wasOffline = offline;
    });
}

QCoro::Task<> OfflineStorageService::clearUserLocalSettings()
{
    const QPointer<OfflineStorageService> self(this);
    co_await m_settings.clearUserLocalSettings();
    if (self)
        emit self->userSettingsCleared();
}
