#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The members' rights: it owns the one check every feature service asks right before it writes
// store data, built from the core services it is given. It declares no screens.
class PermissionsModule : public FeatureModule
{
public:
    PermissionsModule();
    ~PermissionsModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
