#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The operator console: its data service, the gate's providers (held for the run, so the
// redirect decision and the image library read them), the dashboard, the store-account list and
// detail, and the operator list's page.
class SuperAdminModule : public FeatureModule
{
public:
    SuperAdminModule();
    ~SuperAdminModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
