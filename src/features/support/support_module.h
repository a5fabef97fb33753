#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The store's support tickets: the service, its providers and the "/support" pages.
class SupportModule : public FeatureModule
{
public:
    SupportModule();
    ~SupportModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    std::unique_ptr<class SupportService> m_service;
};
