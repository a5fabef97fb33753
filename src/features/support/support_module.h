#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// Support tickets: the store's service and the operators', their providers, the "/support"
// pages and the console's inbox.
class SupportModule : public FeatureModule
{
public:
    SupportModule();
    ~SupportModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    std::unique_ptr<class SupportService> m_service;
    std::unique_ptr<class SupportAdminService> m_admin;
};
