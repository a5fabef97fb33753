#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The staff feature: staff, attendance, shifts, the cash register and the PIN sign-in. It owns
// the staff service, the PIN sign-in's check, the device's staff session and the demo's staff
// and member pairs.
class StaffModule : public FeatureModule
{
public:
    StaffModule();
    ~StaffModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
