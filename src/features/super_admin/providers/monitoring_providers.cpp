/*
 * Maps a provider's state to a section status and loads the accounts registered in the period held
 * in a provider's key.
 */
#include "features/super_admin/providers/monitoring_providers.h"

ScreenModel::Status providerStatus(const ProviderBase* provider)
{
    // Loading wins over a held value or error, and a missing provider counts as loading.
    if (!provider || provider->isLoading() || (!provider->hasValue() && !provider->hasError()))
        return ScreenModel::Status::Loading;
    return provider->hasError() ? ScreenModel::Status::Failed : ScreenModel::Status::Ready;
}

QCoro::Task<QList<AdminUser>> AdminDashboardUsersProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.userId();
    const QVariantList key = ref.key().toList();
    // Positions must match the list built by keyOf.
    const DayRange range{key.value(0).toDate(), key.value(1).toDate()};
    const AdminFirestoreService& service = ref.service<const AdminFirestoreService>();
    co_return co_await service.getUsersRegisteredBetween(range);
}
