#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The tables feature: the tables screen and the floor plan. It owns the table service, built
// once from the core services it is given, and keeps the floor filter for the run.
class TablesModule : public FeatureModule
{
public:
    TablesModule();
    ~TablesModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
