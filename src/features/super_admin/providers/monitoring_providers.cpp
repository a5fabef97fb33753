#include "features/super_admin/providers/monitoring_providers.h"

ScreenModel::Status providerStatus(const ProviderBase* provider)
{
    if (!provider || provider->isLoading() || (!provider->hasValue() && !provider->hasError()))
        return ScreenModel::Status::Loading;
    return provider->hasError() ? ScreenModel::Status::Failed : ScreenModel::Status::Ready;
}
