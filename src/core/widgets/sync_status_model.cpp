#include "core/widgets/sync_status_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/connectivity/connectivity_providers.h"
#include "core/services/sync/sync_status_providers.h"

SyncStatusModel::SyncStatusModel(QObject* parent) : ScreenModel(parent) {}

SyncStatusModel::SyncStatusModel(ProviderScope& providers, QObject* parent) : ScreenModel(parent)
{
    watch(&providers);
}

SyncStatusModel::~SyncStatusModel() = default;

void SyncStatusModel::attach(const ServiceSet* services)
{
    watch(services ? services->find<ProviderScope>() : nullptr);
}

void SyncStatusModel::watch(ProviderScope* providers)
{
    if (!providers)
        return;
    m_online = providers->watch<IsOnlineProvider>();
    m_status = providers->watch<GlobalSyncStatusProvider>();
    connect(m_online.get(), &ProviderBase::changed, this, &SyncStatusModel::changed);
    connect(m_status.get(), &ProviderBase::changed, this, &SyncStatusModel::follow);
    follow();
}

void SyncStatusModel::follow()
{
    if (m_status->hasError())
        setStatus(Status::Failed, m_status->errorText());
    else if (!m_status->hasValue())
        setStatus(Status::Loading);
    else
        setStatus(m_status->value().qmlCollections().isEmpty() ? Status::Empty : Status::Ready);
    emit changed();
}

bool SyncStatusModel::online() const
{
    return !m_online || m_online->value();
}

QVariantList SyncStatusModel::collections() const
{
    if (!m_status || !m_status->hasValue() || m_status->hasError())
        return {};
    return m_status->value().qmlCollections();
}

int SyncStatusModel::totalUnsynced() const
{
    if (!m_status || !m_status->hasValue() || m_status->hasError())
        return 0;
    return m_status->value().totalUnsynced();
}
