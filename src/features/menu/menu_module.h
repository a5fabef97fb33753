#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The guest menu's design and link: the QR menu page.
class MenuModule : public FeatureModule
{
public:
    MenuModule();
    ~MenuModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
