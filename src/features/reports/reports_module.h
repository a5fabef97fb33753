#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The reports feature: the queries the reports read, built once from the core services it is
// given.
class ReportsModule : public FeatureModule
{
public:
    ReportsModule();
    ~ReportsModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
