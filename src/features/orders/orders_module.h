#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The orders feature: order taking and the orders list. It owns the order service, built once
// from the core services it is given, and keeps the orders list's type filter for the run.
class OrdersModule : public FeatureModule
{
public:
    OrdersModule();
    ~OrdersModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
