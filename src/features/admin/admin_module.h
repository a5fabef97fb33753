#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The members feature: the member list, the permissions overview and the member permission
// editor. It owns the member service and holds the list's filters for the life of the app.
class AdminModule : public FeatureModule
{
public:
    AdminModule();
    ~AdminModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
