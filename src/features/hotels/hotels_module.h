#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The store list feature. It owns the store service, built once from the core services it is
// given.
class HotelsModule : public FeatureModule
{
public:
    HotelsModule();
    ~HotelsModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
