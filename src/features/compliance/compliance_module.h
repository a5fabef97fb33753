#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The compliance registers: licences, equipment, complaints and event bookings, their services
// built once from the core services and the permission guard.
class ComplianceModule : public FeatureModule
{
public:
    ComplianceModule();
    ~ComplianceModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
