#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The kitchen feature: the kitchen display and the kitchen tickets order taking prints.
class KitchenModule : public FeatureModule
{
public:
    KitchenModule();
    ~KitchenModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
